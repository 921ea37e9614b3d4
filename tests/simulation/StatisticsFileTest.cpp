// The statistics log goes to disk as its records are made and appears under its name once, when
// the run's view closes; memory running out anywhere in a run ends it with its message.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>

#include "model/TextEncoding.h"
#include "TestRunView.h"

namespace kaldo::test {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class StatisticsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kaldo_stat_XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
  }
  void TearDown() override { fs::remove_all(folder_); }

  // MARK1 -> CIRCLE1 -> PEREXOD1: a token every takt, and a record for each on CIRCLE1.
  static void Sink(RunFixture& f) {
    auto& mark = f.build.Add(kMark);
    auto& c = f.build.Add(kCircle, 0, Header("C1"));
    auto& sink = f.build.Add(kPerexod);
    f.build.Arc(mark, c);
    f.build.Arc(c, sink);
    Settings.Start_Stat = true;
    Settings.Stat_Takt = true;
  }
  static UnitText Unit() { return MakeUnit({}, {{Header("C1"), {"FileWrite;"}}}); }
  // The files of the folder other than `name`, with their sizes.
  std::vector<std::uintmax_t> Others(const std::string& name) const {
    std::vector<std::uintmax_t> sizes;
    for (const auto& entry : fs::directory_iterator(folder_))
      if (entry.path().filename() != name) sizes.push_back(entry.file_size());
    return sizes;
  }

  fs::path folder_;
};

TEST_F(StatisticsFileTest, RecordsGoToDiskAsTheyAreMadeAndTheFileAppearsWhenTheViewCloses) {
  RunFixture f;
  Sink(f);
  f.statisticsPath = folder_ / "modelstat.txt";
  std::ofstream(f.statisticsPath) << "the last run's file\n";
  std::vector<std::uintmax_t> growing;
  std::string onDisk;  // the temporary's bytes at the last sample
  f.view.onTakt = [&](int takt) {
    // The last run's file stays whole; beside it one temporary file grows.
    EXPECT_EQ(ReadBytes(f.statisticsPath), "the last run's file\n");
    const auto others = Others("modelstat.txt");
    ASSERT_EQ(others.size(), 1u);
    if (takt > 0 && takt % 2000 == 0) {
      growing.push_back(others.front());
      for (const auto& entry : fs::directory_iterator(folder_))
        if (entry.path() != f.statisticsPath) onDisk = ReadBytes(entry.path());
    }
  };
  f.Run(Unit(), 6000);
  ASSERT_EQ(growing.size(), 3u);
  EXPECT_GT(growing.front(), 0u);  // written as the run goes, not kept in memory to its end
  EXPECT_LT(growing.front(), growing.back());
  EXPECT_EQ(f.run->EndRunView(), std::nullopt);
  EXPECT_TRUE(Others("modelstat.txt").empty());
  // The file is those bytes and the rest: whole records, in takt order, up to the last takt.
  const std::string file = ReadBytes(f.statisticsPath);
  EXPECT_TRUE(file.starts_with(onDisk));
  const std::string hyphens = std::string(38, '-') + "\r\n";
  const std::string prefix = Utf8ToCp1251("Такт: ");
  int last = 0;
  for (std::size_t at = 0; at < file.size();) {
    ASSERT_EQ(file.compare(at, prefix.size(), prefix), 0) << at;
    const std::size_t end = file.find("; \r\n", at);
    ASSERT_NE(end, std::string::npos);
    const int takt = std::stoi(file.substr(at + prefix.size(), end - at - prefix.size()));
    EXPECT_GE(takt, last);
    last = takt;
    at = end + 4;
    ASSERT_EQ(file.compare(at, hyphens.size(), hyphens), 0) << at;
    at += hyphens.size();
  }
  EXPECT_EQ(last, 6000);
}

TEST_F(StatisticsFileTest, ACharacterDeviceIsWrittenInto) {
  RunFixture f;
  Sink(f);
  f.statisticsPath = "/dev/null";
  f.Run(Unit(), 10);
  EXPECT_EQ(f.run->EndRunView(), std::nullopt);
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// Wherever memory runs out (here: in the view's calls, as when a trace line cannot be made), the
// run ends with its message, the view keeps its tokens until it closes, and the statistics file
// holds the records made so far.
TEST_F(StatisticsFileTest, MemoryRunningOutEndsTheRunWithItsMessage) {
  const struct {
    const char* where;
    int takt;
    std::function<void(TestRunView&, int)> hook;
  } cases[] = {
      {"after a takt", 7, [](TestRunView& view, int at) {
         view.onTakt = [at](int takt) {
           if (takt == at) throw std::bad_alloc();
         };
       }},
      {"in the progress banner", 3, [](TestRunView& view, int at) {
         view.onProgress = [&view, at] {
           if (view.CallsStarting("progress").size() == static_cast<std::size_t>(at)) throw std::bad_alloc();
         };
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    RunFixture f;
    Sink(f);
    f.statisticsPath = folder_ / "modelstat.txt";
    c.hook(f.view, c.takt);
    f.Run(Unit(), 100);
    EXPECT_EQ(f.view.end, RunEnd::ExpressionError);
    EXPECT_EQ(f.run->Failure(), RunFailureKind::Memory);
    EXPECT_EQ(Cp1251ToUtf8(f.view.errorText), "Недостаточно памяти: прогон остановлен на такте " + std::to_string(c.takt));
    EXPECT_GT(f.run->Tokens().TokenCount(), 0);
    EXPECT_EQ(f.run->EndRunView(), std::nullopt);
    EXPECT_EQ(f.run->Tokens().TokenCount(), 0);
    const std::string stat = ReadBytes(f.statisticsPath);
    EXPECT_TRUE(stat.ends_with(std::string(38, '-') + "\r\n")) << stat;
  }
}

}  // namespace
}  // namespace kaldo::test
