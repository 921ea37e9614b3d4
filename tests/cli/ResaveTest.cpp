/*
 * Runs the real command-line program on model files in a temporary folder and compares the bytes
 * it writes with the bytes expected. A model in the program's own layout must come back unchanged,
 * while a reordered or hand-edited one must reach a fixed layout. Bad arguments and inputs must
 * give the right exit status and message and leave existing files as they were. The fixture makes
 * a new folder for each test, points KALDO_HOME at it before a command starts, and removes it
 * afterwards. The last tests read the help texts.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Binary mode keeps line ends as they are, which the byte comparisons rely on. A file that cannot
// be opened reads as an empty string, so a missing output differs from any model that has content.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The length comes from the view and not from a terminating zero, so content with zero bytes is
// written whole. The stream closes on return, before a command can read the file.
void WriteBytes(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A status of -1 means the command could not be started or did not exit normally.
struct CliRun {
  int status;
  std::string output;  // standard output and error together
};

class Resave : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so it needs a writable string and not a
    // constant. It returns a pointer into that string, which the path copies.
    std::string pattern = (fs::temp_directory_path() / "kaldo_resave_XXXXXX").string();
    folder = mkdtemp(pattern.data());
    // The commands inherit this variable, so their home is the test's folder and not the user's.
    setenv("KALDO_HOME", folder.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(folder); }

  // The error stream is joined to standard output inside the shell command, because popen passes
  // on only one stream.
  CliRun Cli(const std::string& arguments) const {
    const std::string command = "'" KALDO_CLI "' " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    CliRun run{-1, ""};
    if (pipe == nullptr) return run;
    // The output is read to its end before pclose, so a text longer than the pipe can hold does
    // not leave the program waiting to write. A read of 0 bytes ends the loop.
    char buffer[4096];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
    const int status = pclose(pipe);
    // pclose waits for the command and returns a wait status, from which the exit code has to be
    // taken.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
  }
  // The path is returned inside quotes for the shell; the tests use folder directly when they open
  // a file themselves.
  std::string Path(const std::string& name) const { return "'" + (folder / name).string() + "'"; }

  fs::path folder;
};

// This model is an input in some tests and the expected result in the hand-edited one.
const std::string kExample = std::string(KALDO_TEST_DATA) + "/example_model.ALF";

// Each model is both input and expected output, so every byte has to survive reading and writing,
// including order, spacing and line ends.
TEST_F(Resave, FileWrittenByTheProgramComesOutTheSame) {
  std::vector<std::string> models = {kExample};
  for (const char* name : {"bank", "router", "assembly", "generator", "attributes"})
    models.push_back(std::string(KALDO_EXAMPLES) + "/" + name + ".ALF");
  for (const std::string& model : models) {
    const CliRun run = Cli("resave '" + model + "' " + Path("out.ALF"));
    EXPECT_EQ(run.status, 0) << model << "\n" << run.output;
    // All models are written to the same out.ALF, so the comparison has to take place before the
    // next round replaces it.
    EXPECT_EQ(ReadBytes(folder / "out.ALF"), ReadBytes(model)) << model;
  }
}

TEST_F(Resave, NetDrawnInMixedKindOrderIsStableFromItsFirstResave) {
  // Elements are read back gathered by kind, so a net drawn with its kinds mixed changes its
  // section order once and then keeps it.
  WriteBytes(folder / "mixed.ALF",
             "[SYSTEM]\r\nKOL_ARROW=0\r\nPosScrolVer=0\r\nPosScrolHorz=0\r\nKolKvad=0\r\n"
             "KolCircle=1\r\nKolOval=0\r\nKolMark=0\r\nKolPerexod=1\r\nKOL_COMPON=2\r\n\r\n"
             "[PEREXOD1]\r\nName=PEREXOD1\r\nPosX=10\r\nPosY=10\r\n\r\n"
             "[CIRCLE1]\r\nName=CIRCLE1\r\nPosX=50\r\nPosY=10\r\n");
  // The first pass may reorder the sections and the second must not: once.ALF is the result of one
  // and the input of the other.
  ASSERT_EQ(Cli("resave " + Path("mixed.ALF") + " " + Path("once.ALF")).status, 0);
  ASSERT_EQ(Cli("resave " + Path("once.ALF") + " " + Path("twice.ALF")).status, 0);
  const std::string once = ReadBytes(folder / "once.ALF");
  // The input has PEREXOD1 first, so finding CIRCLE1 ahead of it shows that the elements were
  // gathered by kind.
  EXPECT_LT(once.find("[CIRCLE1]"), once.find("[PEREXOD1]"));
  EXPECT_EQ(ReadBytes(folder / "twice.ALF"), once);
}

TEST_F(Resave, HandEditedFileIsWrittenInTheProgramsLayout) {
  const CliRun run = Cli("resave '" KALDO_TEST_DATA "/example_model_hand_edited.ALF' " +
                      Path("out.ALF") + " --settings " + Path("none.ini"));
  // A named settings file that does not exist is an error.
  EXPECT_EQ(run.status, 2) << run.output;
  EXPECT_NE(run.output.find("none.ini"), std::string::npos) << run.output;
  // The second run gets a settings file that exists, so the same model that was refused with
  // none.ini is now written.
  WriteBytes(folder / "mine.ini", "[FormParametr]\r\nSizeArrow_Default=9\r\n");
  const CliRun second = Cli("resave '" KALDO_TEST_DATA "/example_model_hand_edited.ALF' " +
                         Path("out.ALF") + " --settings " + Path("mine.ini"));
  EXPECT_EQ(second.status, 0) << second.output;
  // The result must equal the example model itself, so the edits leave no trace in the written
  // layout.
  EXPECT_EQ(ReadBytes(folder / "out.ALF"), ReadBytes(kExample));
}

TEST_F(Resave, BadArgumentsAndInputsFailClearly) {
  // The literal is split because the hex escape would otherwise take the E as another digit. The
  // length 7 counts the byte 0x7F, the three letters and three zero bytes; without it the string
  // would end at the first zero.
  WriteBytes(folder / "binary.ALF", std::string("\x7f" "ELF\0\0\0", 7));
  // A count of two billion has to be refused with a message that names it.
  WriteBytes(folder / "huge.ALF", "[SYSTEM]\r\nKolArrow=2000000000\r\nKOL_ARROW=1\r\n");
  WriteBytes(folder / "old.ALF", "old");
  struct Case {
    std::string arguments;
    int status;
    std::string messagePart;
  };
  // Status 2 covers missing arguments, unknown options and unusable input; status 1 is for the
  // output whose folder does not exist.
  const Case cases[] = {
      {"resave", 2, "IN"},
      {"resave " + Path("missing.ALF") + " " + Path("out.ALF"), 2, "missing.ALF"},
      {"resave " + Path("binary.ALF") + " " + Path("out.ALF"), 2, "двоичные"},
      {"resave " + Path("binary.ALF") + " " + Path("old.ALF"), 2, "двоичные"},  // old.ALF kept
      {"resave " + Path("huge.ALF") + " " + Path("out.ALF"), 2, "KolArrow=2000000000"},
      {"resave '" + kExample + "' " + Path("no/such/folder.ALF"), 1, "folder.ALF"},
      {"resave '" + kExample + "' " + Path("out.ALF") + " --bogus", 2, "bogus"},
  };
  for (const auto& c : cases) {
    const CliRun run = Cli(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.output;
    EXPECT_NE(run.output.find(c.messagePart), std::string::npos) << c.arguments << "\n" << run.output;
  }
  // Several failing cases name out.ALF as their output, so it must not exist after any of them.
  EXPECT_FALSE(fs::exists(folder / "out.ALF"));
  // The binary input was also aimed at this file, which has to keep its old content.
  EXPECT_EQ(ReadBytes(folder / "old.ALF"), "old");
}

// Looks both for the Russian words that must be there and for English headings that must not.
TEST_F(Resave, HelpIsInRussian) {
  const CliRun run = Cli("--help");
  EXPECT_EQ(run.status, 0);
  for (const char* part : {"Подкоманды:", "Параметры:", "resave", "run", "pass", "prepare"})
    EXPECT_NE(run.output.find(part), std::string::npos) << part << "\n" << run.output;
  for (const char* help : {"--help", "run --help", "pass --help", "resave --help"}) {
    const CliRun shown = Cli(help);
    EXPECT_EQ(shown.status, 0) << help;
    // The search is case-sensitive, so Options and OPTIONS are listed separately. One heading left
    // in English on any of the four help pages fails the test.
    for (const char* english : {"Subcommands", "Options", "Usage", "Positionals", "SUBCOMMAND",
                                "OPTIONS", "REQUIRED"})
      EXPECT_EQ(shown.output.find(english), std::string::npos) << help << ": " << english << "\n"
                                                               << shown.output;
  }
}

TEST_F(Resave, HelpDescribesTheOptions) {
  const CliRun run = Cli("resave --help");
  EXPECT_EQ(run.status, 0);
  // These are names as typed on the command line, so they stay in Latin letters within the Russian
  // text.
  for (const char* part : {"IN", "OUT", "--settings"}) {
    EXPECT_NE(run.output.find(part), std::string::npos) << part << "\n" << run.output;
  }
}

}  // namespace
