// kaldo-cli export and import: the round trip of every example through files, what import
// does when it drops something, and the failures of both.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "CliRunner.h"

namespace {

namespace fs = std::filesystem;
using kaldo::cli_test::ReadBytes;
using kaldo::cli_test::Result;

// Running the program and the test directory come from the shared base class; this class adds only
// short ways to name files.
class PnmlCommands : public kaldo::cli_test::CliTest {
 protected:
  std::string Path(const std::string& name) const { return InDir(name); }
  static std::string Example(const std::string& name) { return "'" + std::string(KALDO_EXAMPLES) + "/" + name + "'"; }
  // The path is quoted for the shell, like that of an example.
  static std::string Fixture(const std::string& name) {
    return "'" + std::string(KALDO_TEST_DATA) + "/pnml/" + name + "'";
  }
};

// The PNML file is the only thing passed from the export to the import, so it has to carry both
// the net and the unit text. Equal bytes in both written files show that nothing was lost or
// reordered.
TEST_F(PnmlCommands, EveryExampleExportedAndImportedGivesItsFilesBack) {
  for (const std::string name : {"bank", "router", "assembly", "generator", "attributes"}) {
    const Result exported = Cli("export " + Example(name + ".ALF") + " " + Path(name + ".pnml"));
    ASSERT_EQ(exported.status, 0) << name << "\n" << exported.err;
    // The result gets another base name than the original. Its unit text must still equal the
    // original's, so it has to come from the PNML file and not from the new name.
    const Result imported = Cli("import " + Path(name + ".pnml") + " " + Path(name + "-back.ALF"));
    ASSERT_EQ(imported.status, 0) << name << "\n" << imported.err;
    // A silent error stream shows that the import dropped nothing and gave no warning.
    EXPECT_EQ(imported.err, "") << name;
    const std::string original = std::string(KALDO_EXAMPLES) + "/" + name;
    EXPECT_EQ(ReadBytes(dir / (name + "-back.ALF")), ReadBytes(original + ".ALF")) << name;
    EXPECT_EQ(ReadBytes(dir / (name + "-back.ald")), ReadBytes(original + ".ald")) << name;
  }
}

// The same file is imported twice into the same name, first without and then with --force, so the
// option is the only difference between the refusal and the writing.
TEST_F(PnmlCommands, ImportThatDropsSomethingWritesOnlyWithForce) {
  const Result refused = Cli("import " + Fixture("other-tool-graphics.pnml") + " " + Path("net.ALF"));
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("kaldo-cli import: отброшено: Дуга «a5»"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("--force"), std::string::npos) << refused.err;
  // The refusal must come before either file is written; a model without its unit text, or the
  // reverse, would be half an import.
  EXPECT_FALSE(fs::exists(dir / "net.ALF"));
  EXPECT_FALSE(fs::exists(dir / "net.ald"));

  const Result forced = Cli("import " + Fixture("other-tool-graphics.pnml") + " " + Path("net.ALF") + " --force");
  EXPECT_EQ(forced.status, 0) << forced.err;
  // Forcing the import does not silence it: the dropped arc is still reported.
  EXPECT_NE(forced.err.find("отброшено: Дуга «a5»"), std::string::npos) << forced.err;
  // Each listed line leads from the PNML id, with its name in brackets, to the name the element
  // has in the model.
  EXPECT_NE(forced.out.find("«pReady» (Ready) -> CIRCLE1"), std::string::npos) << forced.out;
  EXPECT_NE(ReadBytes(dir / "net.ALF").find("[PEREXOD3]"), std::string::npos);
  // The unit text is a new model's, named after the model as Save As names it.
  EXPECT_NE(ReadBytes(dir / "net.ald").find("Unit net;\r\n"), std::string::npos);
}

// With nothing dropped, --force is not needed and the error stream stays empty. The Cyrillic name
// in the listing shows that the names were decoded on the way in.
TEST_F(PnmlCommands, ImportThatDropsNothingWritesAndListsTheNames) {
  const Result run = Cli("import " + Fixture("windows-1251-names.pnml") + " " + Path("bank.ALF"));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find("«queue» (Очередь) -> CIRCLE1"), std::string::npos) << run.out;
  EXPECT_TRUE(fs::exists(dir / "bank.ALF"));
  EXPECT_TRUE(fs::exists(dir / "bank.ald"));
}

TEST_F(PnmlCommands, BadInputsAndArgumentsFailClearly) {
  {
    // Each stream is a temporary closed at the end of its statement, so both files are complete
    // before the first command runs.
    std::ofstream(dir / "page.html") << "<html><body>not a net</body></html>";
    std::ofstream(dir / "old.ALF") << "old";
  }
  // Status 2 stands for arguments or input that cannot be used, and status 1 for an output that
  // cannot be written, as in the cases with a folder that does not exist.
  const struct {
    std::string arguments;
    int status;
    std::string message;
  } cases[] = {
      {"import " + Path("page.html") + " " + Path("old.ALF"), 2, "это не файл PNML: его корневой элемент «html»"},
      {"import " + Path("missing.pnml") + " " + Path("out.ALF"), 2, "missing.pnml"},
      {"import " + Fixture("windows-1251-names.pnml") + " " + Path("no/such/out.ALF"), 1, "out.ALF"},
      {"export " + Example("bank.ALF") + " " + Path("bank.svgz"), 2,
       "по имени файла «" + (dir / "bank.svgz").string() + "» не понять формат: известны .pnml"},
      {"export " + Example("bank.ALF") + " " + Path("bank"), 2, "не понять формат"},
      {"export " + Path("missing.ALF") + " " + Path("out.pnml"), 2, "missing.ALF"},
      {"export " + Example("bank.ALF") + " " + Path("no/such/out.pnml"), 1, "out.pnml"},
      {"import", 2, "IN"},
  };
  for (const auto& c : cases) {
    const Result run = Cli(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << "\n" << run.err;
  }
  // old.ALF was the target of the import from page.html, so its content shows that bad input
  // leaves an existing model alone.
  EXPECT_EQ(ReadBytes(dir / "old.ALF"), "old");
  // The export of a missing model named this file, which must not be created, not even empty.
  EXPECT_FALSE(fs::exists(dir / "out.pnml"));
  // The parser's own complaints stay out of the output: the one line is ours.
  std::ofstream(dir / "encoding.pnml") << "<?xml version='1.0' encoding='ISO-2022-JP'?><pnml>\xa0id=</pnml>";
  // ISO-2022-JP is a seven-bit encoding, so the byte 0xA0 in the file is not valid in it and gives
  // the XML parser something to complain about.
  const Result encoding = Cli("import " + Path("encoding.pnml") + " " + Path("out.ALF"));
  EXPECT_EQ(encoding.status, 2);
  // Exactly one line end means one message; a parser writing to the error stream by itself would
  // add more.
  EXPECT_EQ(std::count(encoding.err.begin(), encoding.err.end(), '\n'), 1) << encoding.err;
}

// A missing unit text is a warning and not a failure: the export goes on with the template, and
// the template then travels through the PNML file into the imported model.
TEST_F(PnmlCommands, ExportOfAModelWithoutUnitTextTakesTheTemplateAsOpenDoes) {
  // Only the .ALF file is copied, which leaves the model without the .ald file expected beside it.
  fs::copy_file(std::string(KALDO_EXAMPLES) + "/bank.ALF", dir / "alone.ALF");
  const Result exported = Cli("export " + Path("alone.ALF") + " " + Path("alone.pnml"));
  EXPECT_EQ(exported.status, 0);
  EXPECT_NE(exported.err.find("Не найден файл: " + (dir / "alone.ald").string()), std::string::npos) << exported.err;
  ASSERT_EQ(Cli("import " + Path("alone.pnml") + " " + Path("back.ALF")).status, 0);
  EXPECT_EQ(ReadBytes(dir / "back.ALF"), ReadBytes(dir / "alone.ALF"));
  // The unit keeps the template's name and is not renamed after back.ALF, because the import found
  // a unit text in the PNML file.
  EXPECT_NE(ReadBytes(dir / "back.ald").find("Unit Noname;"), std::string::npos);
}

TEST_F(PnmlCommands, HelpNamesBothCommands) {
  const Result help = Cli("--help");
  EXPECT_EQ(help.status, 0);
  for (const char* part : {"export", "import"}) EXPECT_NE(help.out.find(part), std::string::npos) << part;
  const Result import = Cli("import --help");
  // The arguments and options are looked for by the names that are typed on the command line.
  for (const char* part : {"IN", "OUT", "--force", "--settings"}) EXPECT_NE(import.out.find(part), std::string::npos) << part;
}

}  // namespace
