// kaldo-cli check: nothing to say about the examples, one line for each fixture's one fault, and
// the statuses for bad arguments and unreadable models.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "CliRunner.h"

namespace {

namespace fs = std::filesystem;
using kaldo::cli_test::ReadBytes;
using kaldo::cli_test::Result;

class CheckCli : public kaldo::cli_test::CliTest {};

TEST_F(CheckCli, ExamplesGiveNoWarnings) {
  for (const char* name : {"bank", "router", "assembly", "generator", "attributes"}) {
    const Result r = Cli("check '" KALDO_EXAMPLES "/" + std::string(name) + ".ALF'");
    EXPECT_EQ(r.status, 0) << name << "\n" << r.out << r.err;
    EXPECT_EQ(r.out, "") << name;
    EXPECT_EQ(r.err, "") << name;
  }
}

// Each fixture holds one fault of its kind: the line names the unit text's line, the procedure
// and what the run does instead.
TEST_F(CheckCli, EachFixtureGivesItsOneWarning) {
  const std::string data = KALDO_TEST_DATA "/check/";
  const struct {
    const char* fixture;
    const char* where;  // after the unit text's path (or the model's, for the net)
    const char* says;
  } cases[] = {
      {"unread_builtin", ".ald:13: PEREXOD1OnChange: ",
       "«Install_Parametr» здесь не действует: процедура выполняется для PEREXOD1 (переход без разрешающей "
       "позиции), а прогон читает Install_Parametr только у переходов с разрешающей позицией и "
       "переходов-генераторов маркеров."},
      {"never_carried_out", ".ald:11: KVAD1OnChange: ",
       "Процедура назначена разрешающей позиции KVAD1, а процедуры разрешающих позиций прогон не выполняет."},
      {"unreachable_lines", ".ald:16: CIRCLE2OnChange: ",
       "Эта строка не выполняется: «};» в строке 15 закрывает не только условный оператор, но и всю "
       "процедуру. Чтобы процедура продолжалась после условного оператора, поставьте перед if отдельную "
       "строку «{»."},
      {"missing_procedure", ".ald:6: CIRCLE2OnChange: ",
       "Процедуры с заголовком «Procedure CIRCLE2OnChange(NameComponent:TComponent);» нет в разделе "
       "реализации, и для элемента CIRCLE2 прогон выполняет пустую процедуру."},
      {"unused_procedure", ".ald:11: Count: ",
       "Процедура не выполняется: это не Main, она не назначена ни одному элементу и не вызывается из "
       "процедур элементов."},
      {"misspelt_builtin", ".ald:13: CIRCLE2OnChange: ",
       "«Install_Znk» похоже на «Install_Znak» с опечаткой в одну букву: такого имени прогон не знает и "
       "проходит мимо него."},
  };
  for (const auto& c : cases) {
    const Result r = Cli("check '" + data + c.fixture + ".ALF'");
    EXPECT_EQ(r.status, 1) << c.fixture << "\n" << r.err;
    EXPECT_EQ(r.out, data + c.fixture + c.where + c.says + "\n") << c.fixture;
    EXPECT_EQ(r.err, "") << c.fixture;
  }
}

// What is about the net names the model file; the unit text missing is said as run says it.
TEST_F(CheckCli, WarningsWithoutALineNameTheModel) {
  fs::copy_file(KALDO_TEST_DATA "/check/missing_procedure.ALF", dir / "m.ALF");
  const Result r = Cli("check '" + (dir / "m.ALF").string() + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.rfind((dir / "m.ALF").string() + ": CIRCLE2OnChange: Процедуры с заголовком", 0), 0u) << r.out;
  EXPECT_NE(r.err.find("Не найден файл"), std::string::npos) << r.err;
}

TEST_F(CheckCli, BadArgumentsAndUnreadableModels) {
  fs::create_directory(dir / "folder.ald");
  fs::copy_file(KALDO_TEST_DATA "/check/unused_procedure.ALF", dir / "folder.ALF");
  std::ofstream(dir / "binary.ALF", std::ios::binary) << std::string("\x01\x02\x03", 3);
  for (const std::string& arguments : {std::string("check"), "check '" + (dir / "none.ALF").string() + "'",
                                       "check '" + (dir / "binary.ALF").string() + "'",
                                       "check '" + (dir / "folder.ALF").string() + "'",
                                       std::string("check a.ALF b.ALF")}) {
    const Result r = Cli(arguments);
    EXPECT_EQ(r.status, 2) << arguments << "\n" << r.out;
    EXPECT_EQ(r.out, "") << arguments;
    EXPECT_FALSE(r.err.empty()) << arguments;
  }
}

}  // namespace
