// Built-in routines and the statistics record.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "model/TextEncoding.h"
#include "simulation/StatisticsLog.h"
#include "TestRunView.h"

namespace kaldo::test {
namespace {

// A missing file gives an empty string here, so the tests check separately whether the file
// exists.
std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One starting token: mainLine creates it, body is what the element then carries out, and atrib is
// the whole list afterwards. name becomes part of the test's name, so it must be unique and hold
// no blanks or punctuation.
struct AtribCase {
  std::string name;
  std::string mainLine;
  std::vector<std::string> body;  // CIRCLE1's procedure
  std::vector<std::string> atrib;
};

class AtribTest : public ::testing::TestWithParam<AtribCase> {};

TEST_P(AtribTest, AttributesOfAStartingToken) {
  RunFixture f;
  f.build.Add(kCircle, 0, Header("C1"));
  f.build.Add(kMark);
  // The number is the highest attribute index: 2 gives three attributes, 0 to 2, which is why each
  // case expects three values.
  Settings.KolAtribFishki = 2;
  f.Run(MakeUnit({GetParam().mainLine}, {{Header("C1"), GetParam().body}}), 1);
  EXPECT_EQ(f.Token(1).Atrib, GetParam().atrib);
}

// The list form fills from attribute 0 and sets the rest to 0, so "Install_Atrib := 5, 6;" gives
// 5, 6, 0. With one underscore the index is ignored and the list form applies: "Install_Atrib[1]
// := 9;" turns 1, 2, 3 into 9, 0, 0. Only the form with two underscores changes one attribute and
// keeps the others.
INSTANTIATE_TEST_SUITE_P(
    Cases, AtribTest,
    ::testing::Values(
        AtribCase{"CreateOneFillsThreeFourthIgnored", "CreateFishka_One := CIRCLE1, 1, 2, 3, 4;", {}, {"1", "2", "3"}},
        AtribCase{"CreateOneMissingGiveZero", "CreateFishka_One := CIRCLE1, 7;", {}, {"7", "0", "0"}},
        AtribCase{"InstallAtribList", "CreateFishka_One := CIRCLE1;", {"Install_Atrib := 5, 6;"}, {"5", "6", "0"}},
        AtribCase{"NullAtribAfterList", "CreateFishka_One := CIRCLE1;", {"Install_Atrib := 5, 6;", "Null_Atrib;"}, {"0", "0", "0"}},
        AtribCase{"TwoUnderscoresSetOne", "CreateFishka_One := CIRCLE1, 1, 2, 3;", {"Install__Atrib[1] := 9;"}, {"1", "9", "3"}},
        AtribCase{"OneUnderscoreActsAsList", "CreateFishka_One := CIRCLE1, 1, 2, 3;", {"Install_Atrib[1] := 9;"}, {"9", "0", "0"}},
        AtribCase{"OwnNameIndexed", "CreateFishka_One := CIRCLE1;", {"Return_NameFishka[2] :=  x ;"}, {"0", "0", "x"}},
        AtribCase{"ConditionOnAttribute", "CreateFishka_One := CIRCLE1, 5;",
                  {"if Return_ZnazhFishka[0] = 5 then", "Install__Atrib[2] := 1;", "else", "Install__Atrib[2] := 2;", "};"},
                  {"5", "0", "1"}}),
    [](const auto& info) { return info.param.name; });

TEST(Builtins, ValueNamesAreReplacedByTheTokensAndTheElementsValues) {
  // Token 1 starts on CIRCLE1 with attribute 0 = 5, takes the size 12 and the wish 4 there,
  // waits one turn at PEREXOD1 and arrives on CIRCLE2 (IndexMain 3), whose procedure writes
  // every value name into an attribute of its own.
  const std::vector<std::pair<std::string, std::string>> names = {
      {"Return_Znak", "-1"},  // the wish is spent at the transition
      {"Return_KolFishek", "1"},   {"KolFishekPos", "1"},          {"SummZaderFishek", "1"},
      {"NomerFishki", "1"},        {"IndexMain", "3"},            {"Return_NameFishka", "Fishka1"},
      {"Return_NameCompon", "CIRCLE2"}, {"NameComponent", "CIRCLE2"}, {"Return_Size", "12"},
      {"Return_Adress", "Create_One|CIRCLE1"}, {"Return_ZnazhFishka[0]", "5"}};
  RunFixture f;
  // The references are used after further calls of Add, so the builder must keep its elements in
  // place as it grows.
  auto& c1 = f.build.Add(kCircle, 0, Header("C1"));
  auto& p1 = f.build.Add(kPerexod, 1);
  auto& c2 = f.build.Add(kCircle, 0, Header("C2"));
  f.build.Add(kMark);
  f.build.Chain({&c1, &p1, &c2});
  c2.IndexMain = 3;
  // The twelve names go into attributes 1 to 12. Attribute 0 must stay free, as it carries the 5
  // that the last name reads back.
  Settings.KolAtribFishki = static_cast<int>(names.size());
  std::vector<std::string> body;
  // The first round writes "Install__Atrib[1] := Return_Znak;", so names[j] is checked in
  // attribute j + 1.
  for (std::size_t j = 0; j < names.size(); ++j)
    body.push_back("Install__Atrib[" + std::to_string(j + 1) + "] := " + names[j].first + ";");
  f.Run(MakeUnit({"CreateFishka_One := CIRCLE1, 5;"},
                 {{Header("C1"), {"Install_Size :=12;", "Install_Znak := 4;"}}, {Header("C2"), body}}),
        2);
  // The procedure that writes the values belongs to CIRCLE2, so a token that had not arrived would
  // fail all the comparisons below without showing why.
  ASSERT_EQ(f.Token(1).NamePosicii, "CIRCLE2");
  for (std::size_t j = 0; j < names.size(); ++j)
    EXPECT_EQ(f.Token(1).Atrib[j + 1], names[j].second) << names[j].first;
}

// The call "Mark(7);" is replaced by the body of Mark with v set to 7, so the token receives "7"
// and not the letter v.
TEST(Builtins, OwnProcedureCallsAreInlinedWithTheirArguments) {
  RunFixture f;
  f.build.Add(kCircle, 0, Header("C1"));
  f.build.Add(kMark);
  const std::string mark = "Procedure Mark(v:integer);";
  f.Run(MakeUnit({"CreateFishka_One := CIRCLE1;"},
                 {{Header("C1"), {"Mark(7);"}}, {mark, {"Install__Atrib[0] := v;"}}}),
        1);
  EXPECT_EQ(f.Token(1).Atrib[0], "7");
}

TEST(Builtins, ResolutionPositionsAndMarkingElementsCarryOutNoProcedure) {
  // Both elements name the procedure E, which would show a message and set attribute 0 to 9. The
  // token starts on one of them in each round, and neither effect may appear.
  for (const char* start : {"KVAD1", "MARK1"}) {
    RunFixture f;
    f.build.Add(kKvad, 0, Header("E"));
    f.build.Add(kMark, 0, Header("E"));
    f.Run(MakeUnit({"CreateFishka_One := " + std::string(start) + ";"},
                   {{Header("E"), {"ShowMessage := no;", "Install__Atrib[0] := 9;"}}}),
          1);
    // The token must exist, or an untouched attribute would prove nothing.
    ASSERT_EQ(f.run->Tokens().TokenCount(), 1) << start;
    EXPECT_EQ(f.Token(1).Atrib[0], "0") << start;
    EXPECT_TRUE(f.view.CallsStarting("message").empty()) << start;
  }
}

TEST(Builtins, GeneratorProcedureInstallsItsOwnDelay) {
  RunFixture f;
  auto& mark = f.build.Add(kMark);
  auto& gen = f.build.Add(kPerexod, 0, Header("G"));
  auto& c = f.build.Add(kCircle);
  auto& sink = f.build.Add(kPerexod);
  f.build.Chain({&mark, &gen, &c, &sink});
  std::vector<int> created;
  // Takt 0 is left out, so entry i of created belongs to takt i + 1.
  f.view.onTakt = [&](int takt) {
    if (takt > 0) created.push_back(f.run->Tokens().TokenCount());
  };
  f.Run(MakeUnit({}, {{Header("G"), {"Install_Parametr := 2;"}}}), 6);
  EXPECT_EQ(gen.Parametr, 2);
  // The generator starts with delay 0 and its procedure sets 2. Tokens appear in takts 3 and 6,
  // three takts apart: the delay of 2 and the takt of creation itself.
  EXPECT_EQ(created, (std::vector<int>{0, 0, 1, 1, 1, 2}));
}

// A token waits at a sink for the sink's delay as it stands in each takt: here the delay of a
// generator sink, which its procedure raises from 1 to 4 in takt 2, after the token's first turn.
TEST(Builtins, TokensAtAGeneratorSinkWaitTheDelayItsProcedureInstalled) {
  RunFixture f;
  auto& feeder = f.build.Add(kMark);
  auto& mark = f.build.Add(kMark);
  auto& c = f.build.Add(kCircle);
  auto& gen = f.build.Add(kPerexod, 1, Header("G"));
  // The token travels from feeder through the circle to gen. The extra arc from mark makes gen a
  // generator as well as a sink, so its procedure is carried out while the token waits there.
  f.build.Chain({&feeder, &c, &gen});
  f.build.Arc(mark, gen);
  std::vector<int> waited;  // token 1's Zadergka after each takt, -1 once it has left
  f.view.onTakt = [&](int takt) {
    if (takt > 0) waited.push_back(f.Token(1).Visible ? f.Token(1).Zadergka : -1);
  };
  f.Run(MakeUnit({}, {{Header("G"), {"Install_Parametr := 4;"}}}), 7);
  EXPECT_EQ(gen.Parametr, 4);
  // The wait rises by one in each takt and the token is gone in the takt after it has reached the
  // delay: 4 in takt 5, gone in takt 6. With the first delay of 1 it would have left in takt 3.
  EXPECT_EQ(waited, (std::vector<int>{0, 1, 2, 3, 4, -1, -1}));
}

// The line naming CIRCLE7 is passed over without ending the run or using up a number: the token
// made by the next line is token 1.
TEST(Builtins, CreateFishkaOneNamingNoElementCreatesNothing) {
  RunFixture f;
  f.build.Add(kCircle);
  f.build.Add(kMark);
  f.Run(MakeUnit({"CreateFishka_One := CIRCLE7;", "CreateFishka_One := CIRCLE1;"}), 1);
  EXPECT_EQ(f.run->Tokens().TokenCount(), 1);
  EXPECT_EQ(f.Token(1).AdressExit, "Create_One|CIRCLE1");
}

// The element names a procedure that the unit does not hold. The run must still complete, with the
// token's value left at 0.
TEST(Builtins, MissingProcedureLeavesTheDefaults) {
  RunFixture f;
  f.build.Add(kCircle, 0, Header("Nowhere"));
  f.build.Add(kMark);
  f.Run(MakeUnit({"CreateFishka_One := CIRCLE1;"}), 1);
  EXPECT_EQ(f.view.end, RunEnd::Completed);
  EXPECT_EQ(f.Token(1).Znashenie, 0);
}

// Each of the eleven flags adds one line, and a rule of 38 hyphens closes the record. "Компонент
// куда" is the element's name and "Компонент от куда" the token's position, so the two arguments
// must not be mixed up.
TEST(Statistics, RecordLinesInTheirOrder) {
  TSettings s = DefaultSettings();
  s.Stat_Takt = s.Stat_NameFish = s.Stat_Atrib = s.Stat_Size = s.Stat_NameCom = true;
  s.Stat_IndexCom = s.Stat_Kuda = s.Stat_OtKuda = s.Stat_ParCom = s.Stat_KolFishekPos = true;
  s.Stat_AdressCreateFishka = true;
  s.KolAtribFishki = 2;
  TFishkaImage token;
  token.Name = "Fishka3";
  token.Atrib = {"5", "6", "0"};
  token.SizeFishka = "12";
  token.NamePosicii = "CIRCLE1";
  token.AdressExit = "MARK1";
  TimageS element;
  element.Name = "OVAL2";
  element.IndexMain = 4;
  element.Parametr = 2;
  element.KolFishek = 7;
  std::vector<std::string> expected;
  for (const char* line :
       {"Такт: 9; ", "Fishka3", "Значения:  5 6 0", "Размер фишки: 12", "Компонент: Имя OVAL2",
        "Компонент: Индекс 4", "Компонент куда: OVAL2", "Компонент от куда: CIRCLE1",
        "Параметр компонента: 2", "Через компонент: OVAL2; прошло фишек:7;",
        "Адресс выхода фишки: MARK1;", "--------------------------------------"})
    expected.push_back(Utf8ToCp1251(line));
  EXPECT_EQ(StatRecord(s, token, element, 9), expected);
  // With the default settings no flag is on, yet the closing rule is still written, so a record is
  // never empty.
  s = DefaultSettings();
  EXPECT_EQ(StatRecord(s, token, element, 9), (std::vector<std::string>{std::string(38, '-')}));
}

TEST(Statistics, FileWriteRecordsOnlyWhenTheLogIsOn) {
  const auto path = std::filesystem::temp_directory_path() / ("kaldo_filewrite_" + std::to_string(::getpid()) + ".txt");
  for (bool on : {false, true}) {
    // A file left by the round before, or by an earlier process with the same number, would make
    // the check for existence pass wrongly.
    std::filesystem::remove(path);
    RunFixture f;
    f.build.Add(kCircle, 0, Header("C1"));
    f.build.Add(kMark);
    Settings.Start_Stat = on;
    Settings.Stat_Takt = true;
    f.statisticsPath = path;
    f.Run(MakeUnit({"CreateFishka_One := CIRCLE1;"}, {{Header("C1"), {"FileWrite;"}}}), 1);
    // EndRunView is the call that reports trouble with the file, so it comes before the file is
    // looked at.
    EXPECT_EQ(f.run->EndRunView(), std::nullopt);
    EXPECT_EQ(std::filesystem::exists(path), on);
    if (on) {
      // Each line of the record ends in CR LF, and its text is in Windows-1251.
      EXPECT_EQ(ReadBytes(path), Utf8ToCp1251("Такт: 0; \r\n") + std::string(38, '-') + "\r\n");
    }
  }
  std::filesystem::remove(path);
}

TEST(Statistics, FileIsNamedByTheCaptionReadAsText) {
  const auto folder = std::filesystem::temp_directory_path() / "kaldo_statname";
  // The 1 lets the value replace one already set. It stays set for the rest of the process, so
  // tests that run later see it too.
  setenv("KALDO_HOME", folder.c_str(), 1);
  for (const char* caption : {"Sklad", "Склад", "Графический редактор"}) {
    // The caption goes in as Windows-1251 and must come out as UTF-8 in the file name: "Склад"
    // gives "Складstat.txt".
    EXPECT_EQ(DefaultStatisticsPath(Utf8ToCp1251(caption)),
              folder / (std::string(caption) + "stat.txt"))
        << caption;
  }
}

TEST(Statistics, UnwritableFileIsReportedAndTheTokensAreReleased) {
  RunFixture f;
  f.build.Add(kCircle);
  f.build.Add(kMark);
  // With the log on, the file matters even though no procedure here calls FileWrite: the path in a
  // folder that does not exist is enough for an error.
  Settings.Start_Stat = true;
  f.statisticsPath = "/nonexistent-folder/x/stat.txt";
  f.Run(MakeUnit({"CreateFishka_One := CIRCLE1;"}), 1);
  const auto error = f.run->EndRunView();
  // The optional is dereferenced below, so the test must stop here if there is no error.
  ASSERT_TRUE(error.has_value());
  EXPECT_NE(error->find("/nonexistent-folder/x/stat.txt"), std::string::npos);
  // The tokens must be released even though EndRunView returns an error; a failed file may not cut
  // the clearing short.
  EXPECT_EQ(f.run->Tokens().TokenCount(), 0);
}

}  // namespace
}  // namespace kaldo::test
