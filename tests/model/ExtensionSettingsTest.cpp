/*
 * Checks how extension settings and the recent-files list travel through an IniFile. Text is
 * parsed into an IniFile, read into typed values and compared, or values are written, saved to
 * bytes and parsed again, so the round trips cover the text form and not just the object in
 * memory. The list tests also exercise the pure step that puts one path at the front of a list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "model/ExtensionSettings.h"
#include "model/IniFile.h"

namespace kaldo {
namespace {

// A load error is recorded as a test failure but does not stop the test, so the caller still gets
// an object it can dereference.
std::unique_ptr<IniFile> Loaded(const std::string& text) {
  auto file = std::make_unique<IniFile>();
  EXPECT_EQ(file->LoadBytes(text), "");
  return file;
}

TEST(ExtensionSettings, FileWithoutTheSectionReadsTheDefaults) {
  IniFile none;
  EXPECT_EQ(ReadExtensions(none), ExtensionSettings{});
  EXPECT_EQ(ExtensionSettings{}.AutosaveSeconds, 60);
  EXPECT_EQ(ExtensionSettings{}.Zoom, 100);
  EXPECT_EQ(ExtensionSettings{}.HistoryTakts, 1000);
  EXPECT_TRUE(ExtensionSettings{}.ResultsAtEnd);
  EXPECT_TRUE(ExtensionSettings{}.ShowNames);
  EXPECT_FALSE(ExtensionSettings{}.KeepViewOpen);
}

TEST(ExtensionSettings, ValuesOutsideTheirRangeReadTheDefault) {
  struct Case {
    const char* line;
    int ExtensionSettings::*field;
    int expected;
  };
  // The limits are tried from both sides: 25 and 400 are kept for Zoom, while 24 and 401 fall back
  // to 100. The line gridstep=$20 shows that the key ignores letter case and that the value may be
  // hexadecimal, 2 * 16 = 32.
  const Case cases[] = {
      {"Zoom=400", &ExtensionSettings::Zoom, 400},        {"Zoom=401", &ExtensionSettings::Zoom, 100},
      {"Zoom=24", &ExtensionSettings::Zoom, 100},         {"Zoom=25", &ExtensionSettings::Zoom, 25},
      {"AutosaveSeconds=0", &ExtensionSettings::AutosaveSeconds, 0},
      {"AutosaveSeconds=-1", &ExtensionSettings::AutosaveSeconds, 60},
      {"AutosaveSeconds=abc", &ExtensionSettings::AutosaveSeconds, 60},
      {"GridStep=1", &ExtensionSettings::GridStep, 16},   {"gridstep=$20", &ExtensionSettings::GridStep, 32},
      {"RunSpeed=1001", &ExtensionSettings::RunSpeed, 0}, {"RunSpeed=5", &ExtensionSettings::RunSpeed, 5},
      {"HistoryTakts=0", &ExtensionSettings::HistoryTakts, 0},
      {"HistoryTakts=99999999999", &ExtensionSettings::HistoryTakts, 1000},
  };
  for (const Case& c : cases) {
    const auto file = Loaded(std::string("[extensions]\r\n") + c.line + "\r\n");
    EXPECT_EQ(ReadExtensions(*file).*c.field, c.expected) << c.line;
  }
}

TEST(ExtensionSettings, WrittenValuesReadBackAndLeaveOtherSectionsAlone) {
  ExtensionSettings e;
  // Zoom 250 against the default 100, or ShowNames false against true: a key lost on the way would
  // read back as its default and break the comparison.
  e.AutosaveSeconds = 0;
  e.Zoom = 250;
  e.GridStep = 8;
  e.GridShow = true;
  e.GridSnap = true;
  e.ShowNames = false;
  e.ResultsAtEnd = false;
  e.RunSpeed = 12;
  e.HistoryTakts = 5;
  e.KeepViewOpen = true;
  const auto file = Loaded("[FormParametr]\r\nSizeArrow_Default=3\r\n");
  WriteExtensions(*file, e);
  const auto again = Loaded(file->SaveBytes());
  EXPECT_EQ(ReadExtensions(*again), e);
  EXPECT_EQ(again->ReadInteger("FormParametr", "SizeArrow_Default", 0), 3);
}

TEST(RecentFiles, NewestFirstWithoutRepeatsAtMostEight) {
  std::vector<std::string> list;
  // Ten additions to a list of eight push out /m/1 and /m/2, so 10 stands first and 3 last.
  for (int i = 1; i <= 10; ++i) list = WithRecentFile(list, "/m/" + std::to_string(i) + ".ALF");
  ASSERT_EQ(list.size(), 8u);
  EXPECT_EQ(list.front(), "/m/10.ALF");
  EXPECT_EQ(list.back(), "/m/3.ALF");
  list = WithRecentFile(list, "/m/5.ALF");
  ASSERT_EQ(list.size(), 8u);
  EXPECT_EQ(list[0], "/m/5.ALF");
  EXPECT_EQ(list[1], "/m/10.ALF");
  EXPECT_EQ(std::count(list.begin(), list.end(), "/m/5.ALF"), 1);
}

TEST(RecentFiles, PathsOneValueCannotHoldAreNotRemembered) {
  const std::vector<std::string> start{"/m/a.ALF"};
  // The last path is one character longer than the longest value, because of the slash before the
  // run of x.
  for (const std::string& bad : {std::string(), std::string("/m/x\n.ALF"), std::string(" /m/b.ALF"),
                                 std::string("/m/b.ALF "), "/" + std::string(kMaxIniValueLength, 'x')})
    EXPECT_EQ(WithRecentFile(start, bad), start);
}

TEST(RecentFiles, WrittenListReadsBackAndAShorterListReplacesALongerOne) {
  IniFile file;
  WriteRecentFiles(file, {"/a.ALF", "/b.ALF", "/c.ALF"});
  WriteRecentFiles(file, {"/d.ALF"});
  const auto again = Loaded(file.SaveBytes());
  EXPECT_EQ(ReadRecentFiles(*again), std::vector<std::string>{"/d.ALF"});
  // File1 is absent, File3 repeats File2 and File9 lies past the eighth entry, so only /x.ALF and
  // /z.ALF remain.
  const auto gaps = Loaded("[RecentFiles]\r\nFile2=/x.ALF\r\nFile3=/x.ALF\r\nFile9=/y.ALF\r\nfile4=/z.ALF\r\n");
  EXPECT_EQ(ReadRecentFiles(*gaps), (std::vector<std::string>{"/x.ALF", "/z.ALF"}));
}

}  // namespace
}  // namespace kaldo
