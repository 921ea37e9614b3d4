// Damaged and oversized model and settings files: each gives a clear error or a sound value,
// and whatever reads back is what was written.
#include <gtest/gtest.h>

#include <string>

#include "model/IniFile.h"
#include "model/ModelFile.h"
#include "model/Net.h"
#include "model/Settings.h"
#include "model/TextEncoding.h"

namespace kaldo {
namespace {

// Bytes that load, save and load again to the same store, however odd their layout.
TEST(IniLimits, OddLayoutsSaveAndLoadBackUnchanged) {
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"keys before the first section", "a=1\r\n[S]\r\nb=2\r\n"},
      {"an empty section name in the middle", "[S]\r\na=1\r\n[]\r\nb=2\r\n"},
      {"an empty section name without keys first", "[]\r\n[S]\r\nb=2\r\n"},
      {"a bracket alone and a cut header", "[S]\r\nF=\r[\n1ormTexn]\r\nStart=0\r\n"},
      {"a value of the longest length", "[S]\r\nv=" + std::string(kMaxIniValueLength, 'x') + "\r\n"},
  };
  for (const auto& c : cases) {
    IniFile first;
    ASSERT_EQ(first.LoadBytes(c.bytes), "") << c.what;
    const std::string saved = first.SaveBytes();
    IniFile second;
    ASSERT_EQ(second.LoadBytes(saved), "") << c.what;
    EXPECT_EQ(second.SaveBytes(), saved) << c.what;
  }
}

TEST(IniLimits, KeysUnderAnEmptySectionNameStayThere) {
  IniFile first;
  ASSERT_EQ(first.LoadBytes("[S]\r\na=1\r\n[]\r\nb=2\r\n"), "");
  IniFile second;
  ASSERT_EQ(second.LoadBytes(first.SaveBytes()), "");
  EXPECT_FALSE(second.HasKey("S", "b"));
  EXPECT_EQ(second.ReadString("", "b", "-"), "2");
}

// Each refused file names itself in a message that is Windows-1251 throughout (the quote
// marks around the name included) and creates nothing.
TEST(ModelLimits, RefusedFilesGiveAWholeMessageAndNoObjects) {
  const struct {
    const char* what;
    std::string bytes;
    const char* reason;  // UTF-8
  } cases[] = {
      {"random binary bytes", std::string("\x01\xfe\x00\x9c\x07[SYSTEM]", 12), "двоичные"},
      {"a counter one above the largest",
       "[SYSTEM]\r\nKOL_COMPON=1\r\nKolOval=" + std::to_string(kMaxObjectsPerKind + 1) + "\r\n",
       "KolOval"},
      {"an arc counter beyond 32 bits", "[SYSTEM]\r\nKolArrow=4294967296\r\nKOL_ARROW=1\r\n",
       "KolArrow"},
  };
  for (const auto& c : cases) {
    Net net;
    NoProgress progress;
    const LoadResult result = LoadModelBytes(c.bytes, "model.ALF", net, progress);
    ASSERT_FALSE(result.Ok()) << c.what;
    const std::string message = Cp1251ToUtf8(result.error);
    EXPECT_NE(message.find("«model.ALF»: "), std::string::npos) << c.what << ": " << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << c.what << ": " << message;
    EXPECT_TRUE(net.NetList().empty()) << c.what;
  }
}

TEST(ModelLimits, CountersAtTheLargestValueAreAccepted) {
  Net net;
  NoProgress progress;
  const std::string file = "[SYSTEM]\r\nKOL_COMPON=1\r\nKolCircle=" +
                           std::to_string(kMaxObjectsPerKind) +
                           "\r\n[CIRCLE1]\r\nName=CIRCLE1\r\n";
  ASSERT_TRUE(LoadModelBytes(file, "model.ALF", net, progress).Ok());
  EXPECT_EQ(net.KolCircle, kMaxObjectsPerKind);
  EXPECT_EQ(net.ElementCount(), 1u);  // the reading of the kind stops at CIRCLE2
  // Another name would make a file that could not be opened again.
  EXPECT_EQ(net.NextName(kCircle), "");
  EXPECT_EQ(net.KolCircle, kMaxObjectsPerKind);
  EXPECT_NE(Cp1251ToUtf8(CounterFullMessage(kCircle)).find("CIRCLE (1000000)"), std::string::npos);
}

TEST(ModelLimits, AFewBytesAskingForManyArcsGiveThemAllWithoutEnds) {
  // Every number up to KolArrow gets an arc, whether its section exists or not: a file of a few
  // bytes makes a net as large as the counter says, which reads and writes back whole.
  constexpr int kArcs = 30000;
  Net net;
  NoProgress progress;
  const std::string file = "[SYSTEM]\r\nKolArrow=" + std::to_string(kArcs) + "\r\nKOL_ARROW=1\r\n";
  ASSERT_TRUE(LoadModelBytes(file, "model.ALF", net, progress).Ok());
  ASSERT_EQ(net.ArcCount(), std::size_t{kArcs});
  const auto* last = std::get<TLinia*>(net.NetList().back());
  EXPECT_EQ(last->Name, "ARROW" + std::to_string(kArcs));
  EXPECT_TRUE(last->Visible);
  EXPECT_EQ(last->Posicii1, nullptr);
  EXPECT_EQ(last->Posicii2, nullptr);
  const std::string written = ModelFileBytes(net, {}, progress);
  Net again;
  ASSERT_TRUE(LoadModelBytes(written, "model.ALF", again, progress).Ok());
  EXPECT_EQ(ModelFileBytes(again, {}, progress), written);
}

}  // namespace
}  // namespace kaldo
