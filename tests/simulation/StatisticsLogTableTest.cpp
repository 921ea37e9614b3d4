// A statistics file read back as a table: the records the log writes come back value by value,
// whatever lines the settings chose; filters by element and takt; files edited by hand or cut
// short still read.
#include <gtest/gtest.h>

#include <filesystem>

#include "model/TextEncoding.h"
#include "simulation/StatisticsLogTable.h"
#include "TestRunView.h"

namespace kaldo::test {
namespace {

// The log's bytes are Windows-1251 while the literals here are UTF-8, so Cyrillic text must be
// converted before it is compared or fed to the table.
std::string Cp(std::string_view utf8) { return Utf8ToCp1251(utf8); }

// The fields that differ from record to record; Log fills the others with the same values each
// time, so tests can expect them in any row.
struct Written {
  int takt;
  std::string token;
  std::string element;
  std::string from;
};

// The log of these records, as the run writes it, with every line on or only some.
std::string Log(const TSettings& settings, const std::vector<Written>& records) {
  std::string bytes;
  for (const Written& w : records) {
    TFishkaImage token;
    token.Name = w.token;
    token.NamePosicii = w.from;
    // The empty middle attribute shows whether the reader keeps places: joined with spaces, the
    // three values read "5  7", with two spaces.
    token.Atrib = {"5", "", "7"};
    token.SizeFishka = "big, 2";
    token.AdressExit = "MARK1";
    TimageS element;
    element.Name = w.element;
    element.IndexMain = 4;
    element.Parametr = 2;
    element.KolFishek = 9;
    // StatRecord gives lines without their ends, so the CR LF of the file is added here.
    for (const std::string& line : StatRecord(settings, token, element, w.takt)) bytes += line + "\r\n";
  }
  return bytes;
}

TSettings AllLines() {
  TSettings s = DefaultSettings();
  // This is the highest attribute index, not the count: 2 covers the three values Log puts into
  // Atrib.
  s.KolAtribFishki = 2;
  s.Stat_Takt = s.Stat_NameFish = s.Stat_Atrib = s.Stat_Size = s.Stat_NameCom = s.Stat_IndexCom = true;
  s.Stat_Kuda = s.Stat_OtKuda = s.Stat_ParCom = s.Stat_KolFishekPos = s.Stat_AdressCreateFishka = true;
  return s;
}

// Takts never decrease and 5 occurs twice, so a range can match several rows. CIRCLE1 appears both
// as an element and as a place left, which the element filter has to tell from no match at all.
const std::vector<Written> kRecords = {
    {0, "Fishka1", "CIRCLE1", "CIRCLE1"},
    {3, "Fishka2", "OVAL1", "CIRCLE1"},
    {5, "Fishka3", "CIRCLE2", "OVAL1"},
    {5, "Fishka12", "CIRCLE2", "CIRCLE1"},
};

TEST(StatisticsLogTable, EveryLineOfARecordComesBackAsItsValue) {
  StatLogTable table;
  table.Take(Log(AllLines(), kRecords));
  ASSERT_EQ(table.RecordCount(), 4u);
  // StatLine values double as column numbers, so with all lines on the columns are 0 to
  // kStatLineCount - 1 in order.
  std::vector<int> all;
  for (int c = 0; c < kStatLineCount; ++c) all.push_back(c);
  EXPECT_EQ(table.Columns(), all);
  const std::pair<StatLine, const char*> values[] = {
      {StatLine::Takt, "3"},
      {StatLine::TokenName, "Fishka2"},
      {StatLine::Atrib, "5  7"},  // the empty attribute keeps its place
      {StatLine::Size, "big, 2"},
      {StatLine::ComponentName, "OVAL1"},
      {StatLine::ComponentIndex, "4"},
      {StatLine::Kuda, "OVAL1"},
      {StatLine::OtKuda, "CIRCLE1"},
      {StatLine::Parametr, "2"},
      {StatLine::PassedCount, "OVAL1: 9"},
      {StatLine::ExitAddress, "MARK1"},
  };
  // Row 1 is the second record, takt 3. Its element and its origin differ, so swapping the two
  // "where" columns would show.
  for (const auto& [kind, value] : values) EXPECT_EQ(table.Value(1, static_cast<int>(kind)), value) << static_cast<int>(kind);
  // Each line was recognised, so nothing is left over for the column of other lines.
  EXPECT_EQ(table.Value(1, kStatOtherColumn), "");
  EXPECT_EQ(table.TaktOf(0), 0);
  // The smallest and largest takt, both inclusive.
  EXPECT_EQ(table.TaktRange(), (std::pair{0, 5}));
  // Names come sorted and without repeats, although CIRCLE1 and CIRCLE2 each occur in several
  // records.
  EXPECT_EQ(table.ElementNames(), (std::vector<std::string>{"CIRCLE1", "CIRCLE2", "OVAL1"}));
}

// Whatever lines the settings choose, the columns are those lines, and each is found.
TEST(StatisticsLogTable, ColumnsAreTheLinesTheSettingsChose) {
  const struct {
    const char* title;
    std::vector<bool TSettings::*> on;
    // Columns follow the order of StatLine, not the order in which settings are switched on:
    // OtKuda then Kuda still gives Kuda first.
    std::vector<StatLine> columns;
  } cases[] = {
      {"only the closing line", {}, {}},
      {"takt and token", {&TSettings::Stat_Takt, &TSettings::Stat_NameFish}, {StatLine::Takt, StatLine::TokenName}},
      {"where from and where to",
       {&TSettings::Stat_OtKuda, &TSettings::Stat_Kuda},
       {StatLine::Kuda, StatLine::OtKuda}},
      {"passed count and address",
       {&TSettings::Stat_KolFishekPos, &TSettings::Stat_AdressCreateFishka},
       {StatLine::PassedCount, StatLine::ExitAddress}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // The defaults must leave these lines off, or the first case would show columns.
    TSettings s = DefaultSettings();
    for (bool TSettings::*field : c.on) s.*field = true;
    StatLogTable table;
    table.Take(Log(s, kRecords));
    // Records are counted by their closing lines, so all four are found even when no other line
    // was written.
    EXPECT_EQ(table.RecordCount(), 4u);
    std::vector<int> expected;
    for (StatLine kind : c.columns) expected.push_back(static_cast<int>(kind));
    EXPECT_EQ(table.Columns(), expected);
    for (StatLine kind : c.columns) EXPECT_FALSE(table.Value(3, static_cast<int>(kind)).empty());
  }
}

TEST(StatisticsLogTable, FiltersByElementAndTaktRange) {
  StatLogTable table;
  table.Take(Log(AllLines(), kRecords));
  // An element and a takt range must both match. CIRCLE2 with 0 to 4 finds nothing because both
  // its records are at takt 5, while 3 to 5 takes in the records at either bound. The result holds
  // row numbers in file order.
  const struct {
    std::string element;
    std::optional<int> from, to;
    std::vector<std::size_t> rows;
  } cases[] = {
      {"", std::nullopt, std::nullopt, {0, 1, 2, 3}},
      {"CIRCLE1", std::nullopt, std::nullopt, {0, 1, 3}},  // as the element or where the token came from
      {"OVAL1", std::nullopt, std::nullopt, {1, 2}},
      {"CIRCLE9", std::nullopt, std::nullopt, {}},
      {"", 3, 5, {1, 2, 3}},
      {"", 4, std::nullopt, {2, 3}},
      {"", std::nullopt, 0, {0}},
      {"CIRCLE2", 0, 4, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(table.Filter({c.element, c.from, c.to}), c.rows) << c.element;
  }
  // Without takt lines a takt bound finds nothing, and no range is offered.
  TSettings s = AllLines();
  s.Stat_Takt = false;
  // Take replaces the earlier contents: the CIRCLE2 filter below finds 2 rows, where added records
  // would give 4.
  table.Take(Log(s, kRecords));
  EXPECT_EQ(table.TaktRange(), std::nullopt);
  // Even a lower bound of 0 leaves out records whose takt is unknown.
  EXPECT_EQ(table.Filter({"", 0, std::nullopt}).size(), 0u);
  EXPECT_EQ(table.Filter({"CIRCLE2", std::nullopt, std::nullopt}).size(), 2u);
}

// Files edited by hand, cut short or foreign: every line lands somewhere, nothing is lost.
TEST(StatisticsLogTable, OddFilesStillRead) {
  // The line that closes a record: exactly 38 hyphens, without a line end so that each case can
  // choose its own.
  const std::string end = std::string(38, '-');
  // Unrecognised lines go to the column of other lines, joined by " | ", so "hello" and "world"
  // become "hello | world". Text after the last closing line still makes a record, an empty file
  // makes none, and two bare closing lines make two empty records.
  const struct {
    const char* title;
    std::string bytes;
    std::size_t records;
    std::vector<std::pair<std::size_t, std::pair<int, std::string>>> values;  // record, column, value
  } cases[] = {
      {"empty", "", 0, {}},
      {"cut short: the last record has no closing line",
       Cp("Такт: 1; \r\nFishka1\r\n") + end + Cp("\r\nТакт: 2; \r\nFish"), 2,
       {{1, {static_cast<int>(StatLine::Takt), "2"}}, {1, {kStatOtherColumn, "Fish"}}}},
      {"LF and CR line ends", Cp("Такт: 7; \nFishka3\r") + end + "\n", 1,
       {{0, {static_cast<int>(StatLine::TokenName), "Fishka3"}}}},
      {"a size broken over two lines",
       Cp("Размер фишки: a\r\nb\r\nКомпонент: Имя C1\r\n") + end + "\r\n", 1,
       {{0, {static_cast<int>(StatLine::Size), "a"}}, {0, {kStatOtherColumn, "b"}},
        {0, {static_cast<int>(StatLine::ComponentName), "C1"}}}},
      {"lines out of their order are other lines",
       Cp("Компонент куда: C2\r\nТакт: 4; \r\n") + end + "\r\n", 1,
       {{0, {static_cast<int>(StatLine::Kuda), "C2"}}, {0, {kStatOtherColumn, Cp("Такт: 4; ")}}}},
      {"a text that is no log", "hello\r\nworld\r\n", 1, {{0, {kStatOtherColumn, "hello | world"}}}},
      {"closing lines only", end + "\r\n" + end + "\r\n", 2, {{1, {kStatOtherColumn, ""}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    StatLogTable table;
    table.Take(c.bytes);
    EXPECT_EQ(table.RecordCount(), c.records);
    // Only the listed cells are compared; a case need not spell out its whole record.
    for (const auto& [record, columnValue] : c.values)
      EXPECT_EQ(table.Value(record, columnValue.first), columnValue.second) << columnValue.first;
  }
}

TEST(StatisticsLogTable, AFileThatCannotBeReadSaysWhy) {
  StatLogTable table;
  // The table is filled first so that the zero count below proves a failed Read drops the old
  // records.
  table.Take(Log(AllLines(), kRecords));
  // A folder exists but cannot be read as a log. Read reports through its return value: a message
  // in Windows-1251, or an empty string on success.
  const std::string error = table.Read(std::filesystem::temp_directory_path().string());
  EXPECT_NE(Cp1251ToUtf8(error).find("это папка, а не файл"), std::string::npos) << Cp1251ToUtf8(error);
  EXPECT_EQ(table.RecordCount(), 0u);
  EXPECT_NE(table.Read("/nonexistent/stat.txt"), "");
}

// A run's own statistics file reads back with a record per FileWrite.
TEST(StatisticsLogTable, ARunsStatisticsFileReadsBack) {
  // The process id keeps test processes running side by side from sharing one file.
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("kaldo_stattable_" + std::to_string(::getpid()) + ".txt");
  RunFixture f;
  auto& mark = f.build.Add(kMark);
  auto& c = f.build.Add(kCircle, 0, Header("C1"));
  auto& sink = f.build.Add(kPerexod);
  f.build.Arc(mark, c);
  f.build.Arc(c, sink);
  // Has to follow the fixture's construction, which resets the global Settings to the defaults,
  // and come before Run, which writes the log by them.
  Settings = AllLines();
  Settings.Start_Stat = true;
  f.statisticsPath = path;
  f.Run(MakeUnit({}, {{Header("C1"), {"FileWrite;"}}}), 6);
  // The file appears under its name only when the view closes, so this must come before Read.
  ASSERT_EQ(f.run->EndRunView(), std::nullopt);
  StatLogTable table;
  ASSERT_EQ(table.Read(path.string()), "");
  // The table already holds the records, so the file can go before the checks that might end the
  // test early.
  std::filesystem::remove(path);
  // A token a takt made on CIRCLE1; the mark points straight at it, so its procedure acts twice.
  ASSERT_EQ(table.RecordCount(), 12u);
  // Rows come in pairs: rows 0 and 1 are takt 1 with Fishka1, and rows 10 and 11 are takt 6 with
  // Fishka6.
  for (std::size_t r = 0; r < 12; ++r) {
    EXPECT_EQ(table.TaktOf(r), static_cast<int>(r / 2) + 1);
    EXPECT_EQ(table.Value(r, static_cast<int>(StatLine::TokenName)), "Fishka" + std::to_string(r / 2 + 1));
    EXPECT_EQ(table.Value(r, static_cast<int>(StatLine::ComponentName)), "CIRCLE1");
  }
  // Two rows for each of takts 2 and 3, hence rows 2 to 5.
  EXPECT_EQ(table.Filter({"CIRCLE1", 2, 3}), (std::vector<std::size_t>{2, 3, 4, 5}));
}

}  // namespace
}  // namespace kaldo::test
