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

}  // namespace
}  // namespace kaldo
