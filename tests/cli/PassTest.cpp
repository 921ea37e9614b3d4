// kaldo-cli pass, run as a program: bytes in on standard input, bytes out.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What one run of the program left behind, copied into strings, so a later run that overwrites the
// same files does not change it.
struct ToolRun {
  // The exit status, or -1 when the command did not end by exiting. None of the tests expects -1,
  // so such an end fails the status check.
  int status;
  std::string out;
  std::string err;
};

// Runs the real program through the shell with files as its three standard streams, all inside a
// folder of the test's own. Pass does the whole round; tests that need another kind of input build
// their command from Quote, Write and Read.
class PassTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep test processes running at the same time apart. A
    // parameterised test is named like "WritesTheResultLines/0", and the slash makes that a folder
    // inside a folder, which is why create_directories is used below.
    folder_ = fs::temp_directory_path() /
              ("kaldo-pass-" + std::to_string(::getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
    ::setenv("KALDO_HOME", folder_.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Puts the bytes into the test's folder, replacing a file of that name, and returns the full
  // path, ready for Quote or for an argument.
  std::string Write(const std::string& name, const std::string& bytes) {
    const fs::path path = folder_ / name;
    // Binary mode keeps CR LF and single Windows-1251 bytes as given. The stream is a temporary,
    // so it is flushed and closed at the end of this statement, before a program is started to
    // read the file.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  // The bytes of a file, unconverted. A file that cannot be opened reads as an empty string, so a
  // check for empty output alone does not show that the file was created.
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Makes one shell word of any text. Inside single quotes only the quote itself is special, so it
  // closes the quotes, adds an escaped quote and opens them again: it's becomes 'it'\''s'. An
  // empty text becomes '', which still reaches the program as an argument; the test with an empty
  // --clock value relies on that.
  static std::string Quote(const std::string& word) {
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
  }

  // The words are everything after the program's name, "pass" included, so that a case can put
  // options before the subcommand. Each call overwrites stdin.txt, out and err in the folder.
  ToolRun Pass(const std::vector<std::string>& words, const std::string& input) {
    const std::string in = Write("stdin.txt", input);
    std::string command = Quote(KALDO_CLI);
    for (const auto& word : words) command += " " + Quote(word);
    command += " < " + Quote(in) + " > " + Quote((folder_ / "out").string()) + " 2> " +
               Quote((folder_ / "err").string());
    // std::system returns a wait status, not the exit code: the macros below must take it apart
    // before it is compared with 0, 1, 2 or 3.
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Read(folder_ / "out"), Read(folder_ / "err")};
  }

  fs::path folder_;
};

// One row of the table below: the arguments, the bytes going in and the exact bytes that must come
// out with status 0.
struct ContractCase {
  // Shown by PrintTo when the case fails; it takes no part in the run.
  const char* title;
  std::vector<std::string> words;
  std::string input;
  std::string output;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ContractCase. Without it a failure would show the row as raw bytes of the struct.
void PrintTo(const ContractCase& c, std::ostream* os) { *os << c.title; }

// PassTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class PassContractTest : public PassTest, public testing::WithParamInterface<ContractCase> {};

TEST_P(PassContractTest, WritesTheResultLines) {
  const ToolRun run = Pass(GetParam().words, GetParam().input);
  // Status 0 holds for every row, also for those whose output reports a bad line: the expression
  // pass answers 5/0 with "!error" and goes on, while the functions pass ends with status 3 on
  // such an error, as a test further down checks.
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, GetParam().output);
}

// "\xc4\xe0" is "Да" in Windows-1251.
INSTANTIATE_TEST_SUITE_P(
    Contract, PassContractTest,
    testing::Values(
        ContractCase{"empty input", {"pass", "normalise"}, "", ""},
        ContractCase{"final line break", {"pass", "normalise"}, "a\n", "a\n"},
        ContractCase{"CR only, tabs and Cyrillic bytes", {"pass", "normalise"},
                     "\xc4\xe0\t// c\r\t\rx", "\xc4\xe0\t\n\t\nx\n"},
        ContractCase{"CR LF", {"pass", "split"}, "a := 1\r\n+2;\r\n{\r\n", "a := 1+2;\n  {\n"},
        ContractCase{"extract", {"pass", "extract", "main"},
                     "implementation\nProcedure Main();\n{\nx;\n};\n", "Procedure Main();\n{\nx;\n};\n"},
        ContractCase{"contains-word", {"pass", "contains-word", "x"}, "xx := x\na := x\n\n", "0\n1\n0\n"},
        ContractCase{"replace-word", {"pass", "replace-word", "a", "5"}, "a := a + 1\nb\n", "5 := a + 1\nb\n"},
        ContractCase{"replace-word with a dash", {"pass", "replace-word", "-x", "-y"}, "a -x\n", "a -y\n"},
        ContractCase{"declarations", {"pass", "declarations", "procedure"},
                     "interface\nProcedure A(x:t);\nProcedure B;\nimplementation\n",
                     "Procedure A(x:t)\nProcedure B\n"},
        ContractCase{"procedure-table", {"pass", "procedure-table"},
                     "interface\nProcedure MyProcedure(a: t; b: t);\n", "my\ta:t;b:t\n"},
        ContractCase{"functions", {"pass", "functions"}, "x := 2*3;\r\ny := 1/3+1/3+1/3;\n",
                     "x := 6;\ny := 1;\n"},
        ContractCase{"functions with a fixed clock", {"--clock", "1000", "pass", "functions"},
                     "if rnd(3) > 1 then\n", "if 1 > 1 then\n"},
        ContractCase{"clock after the subcommand", {"pass", "--clock", "1000", "functions"},
                     "if rnd(3) > 1 then\n", "if 1 > 1 then\n"},
        // The largest clock: its second reading wraps round (seeds 2^32 - 1, then 0).
        ContractCase{"largest clock", {"--clock", "9223372036854775807", "pass", "expression"},
                     "rnd(3)\nrnd(3)\n", "  2.0000000000\n  0.0000000000\n"},
        ContractCase{"point with digits after it only", {"pass", "functions"}, "x := -.5;\n", "x := 0;\n"},
        ContractCase{"rnd of a range beyond 32 bits", {"--clock", "1000", "pass", "functions"},
                     "x := rnd(4000000000);\n", "x := 1519757159;\n"},
        // --utf8: standard input and output in UTF-8, the argument too.
        ContractCase{"utf8 both ways", {"pass", "--utf8", "string-arg", "ShowMessage"},
                     "ShowMessage := Привет;\r\n", " Привет\n"},
        ContractCase{"utf8 with a Cyrillic argument", {"pass", "--utf8", "replace-word", "Да", "Нет"},
                     "Да := Да\nДаже\n", "Нет := Да\nДаже\n"},
        ContractCase{"without utf8 the bytes are Windows-1251", {"pass", "replace-word", "Да", "Нет"},
                     "\xc4\xe0 := 1\n", "\xcd\xe5\xf2 := 1\n"},
        ContractCase{"an argument that is no UTF-8 is taken as its bytes", {"pass", "replace-word", "\xc4\xe0", "x"},
                     "\xc4\xe0 := 1\n", "x := 1\n"},
        ContractCase{"expression", {"pass", "expression"}, "8/2*2\n2*(3+4)\n5/0\n-5\n",
                     " 2.0000000000\n  14.0000000000\n!error\n -5\n"},
        ContractCase{"expression with the clock read once per call", {"--clock", "1000", "pass", "expression"},
                     "rnd(3)\nrnd(1000)\n", "  1.0000000000\n  411.0000000000\n"},
        ContractCase{"condition", {"pass", "condition"}, "5 <> 5\n4 <> 5\n5\n\n", "11\n01\n\n\n"},
        ContractCase{"ifs", {"pass", "ifs"}, "if 3 > 2 then\na;\nelse\nb;\n};\n", " \na;\nelse\n \n \n"},
        ContractCase{"int-arg", {"pass", "int-arg", "Install_Znak"}, "Install_Znak := 3.7;\n", "37\n"},
        ContractCase{"int-arg absent", {"pass", "int-arg", "Install_Znak"}, "", "-1\n"},
        ContractCase{"string-arg", {"pass", "string-arg", "Install_Size"}, "Install_Size := 12;\n", " 12\n"},
        ContractCase{"string-arg absent", {"pass", "string-arg", "Install_Size"}, "x;\n", "-\n"},
        ContractCase{"argument-text", {"pass", "argument-text"}, "Count(5, 7);\nShowMessage(\xc4\xe0);\r\n",
                     "5, 7\n\xc4\xe0\n"}));

TEST_F(PassTest, OutputFarLargerThanItsBufferComesOutWhole) {
  std::string input;
  // CR LF goes in and a bare LF is expected out, so the two texts differ by one byte a line. The
  // output is 468890 bytes: 280000 for the fixed parts of the lines and 188890 for the digits.
  for (int i = 0; i < 40000; ++i) input += "line " + std::to_string(i) + ";\r\n";
  std::string expected;
  for (int i = 0; i < 40000; ++i) expected += "line " + std::to_string(i) + ";\n";
  // The same text goes through with and without --utf8. It is plain ASCII, so the conversion must
  // not change a byte and one expected text serves both.
  for (const std::vector<std::string>& words :
       std::vector<std::vector<std::string>>{{"pass", "normalise"}, {"pass", "--utf8", "normalise"}}) {
    const ToolRun run = Pass(words, input);
    EXPECT_EQ(run.status, 0) << run.err;
    // The second word is "normalise" or "--utf8", which tells the two runs apart in a failure.
    EXPECT_EQ(run.out, expected) << words[1];
  }
}

// Standard input is read in blocks: from a file and from a pipe, a text of many blocks (lines
// of every length across the block edges, no line break after the last line) comes in whole.
TEST_F(PassTest, InputFarLargerThanItsBlocksComesInWhole) {
  std::string input, expected;
  // Grows the input to at least 1 MiB. Lines are 2 to 98 characters long before their break, and
  // since 97 and 3 have no common factor, each length meets both kinds of line break within 291
  // lines.
  for (int i = 0; input.size() < (1 << 20); ++i) {
    const std::string line = "x" + std::string(static_cast<std::size_t>(i % 97), 'y') + ";";
    input += line + (i % 3 == 0 ? "\n" : "\r\n");
    expected += line + "\n";
  }
  // The input ends without a line break, but the program ends its last line with one.
  input += "last;";
  expected += "last;\n";
  const ToolRun fromFile = Pass({"pass", "normalise"}, input);
  EXPECT_EQ(fromFile.status, 0) << fromFile.err;
  EXPECT_EQ(fromFile.out, expected);
  // The same bytes again through a pipe, where a read may return fewer bytes than asked for
  // although more are still to come.
  const std::string in = Write("piped.txt", input);
  const std::string out = (folder_ / "piped_out").string();
  // The status of a pipeline is that of its last command, here the program and not cat.
  const int raw = std::system(("cat " + Quote(in) + " | " + Quote(KALDO_CLI) + " pass normalise > " + Quote(out)).c_str());
  EXPECT_EQ(WEXITSTATUS(raw), 0);
  EXPECT_EQ(Read(out), expected);
}

// A standard input that cannot be read (a folder) is said, with status 1.
TEST_F(PassTest, UnreadableInputIsSaid) {
  // Pass feeds a regular file, so this command is built by hand. The shell can open a folder for
  // reading, so the redirection succeeds and it is the program's own read that fails.
  const std::string command = Quote(KALDO_CLI) + " pass normalise < / > " + Quote((folder_ / "out").string()) +
                              " 2> " + Quote((folder_ / "err").string());
  const int raw = std::system(command.c_str());
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  EXPECT_NE(Read(folder_ / "err").find("стандартный ввод не прочитан"), std::string::npos) << Read(folder_ / "err");
  EXPECT_EQ(Read(folder_ / "out"), "");
}

TEST_F(PassTest, InlineReadsTheUnitFile) {
  // CR LF breaks, a comment after a statement and no break after the last line: the expected text
  // below has LF only, v replaced by 5, and the space that stood before the removed comment.
  const std::string unit = Write("unit.ald",
                                 "interface\r\nProcedure Count(v:integer);\r\nimplementation\r\n"
                                 "Procedure Count(v:integer);\r\n{\r\nInstall_Znak := v; // c\r\n};");
  const ToolRun run = Pass({"pass", "inline", unit}, "a;\nCount(5);\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "a;\n{\nInstall_Znak := 5; \n};\n");
  // The input calls nothing, yet a unit file that is absent is still an error. It gives status 1,
  // unlike the 2 of bad arguments, and the message must name the file.
  const ToolRun missing = Pass({"pass", "inline", (folder_ / "absent.ald").string()}, "a;\n");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err.find("absent.ald"), std::string::npos);
}

TEST_F(PassTest, InlineOpensAUnitFileWithACyrillicName) {
  // The file system spells the name in UTF-8; the path must reach it unconverted, while the
  // Cyrillic bytes inside the file stay Windows-1251.
  const std::string unit = Write("модуль.ald",
                                 "interface\nProcedure Count(v:integer);\nimplementation\n"
                                 "Procedure Count(v:integer);\n{\nShowMessage := \xc4\xe0 v;\n};\n");
  const ToolRun run = Pass({"pass", "inline", unit}, "Count(5);\n");
  EXPECT_EQ(run.status, 0) << run.err;
  // The two Windows-1251 bytes come out as they stood in the unit file, with only the parameter
  // replaced.
  EXPECT_EQ(run.out, "{\nShowMessage := \xc4\xe0 5;\n};\n");
}

TEST_F(PassTest, ExpressionErrorGivesStatusThreeAndNothingOnStandardOutput) {
  // In the second text the first line is good and the error comes later; standard output must
  // still be empty, so a caller does not get half a result.
  for (const std::string input : {"ShowMessage := Pabs1;\n", "a;\nx := 5/0;\n", "x := -8/1e5;\n"}) {
    const ToolRun run = Pass({"pass", "functions"}, input);
    // Status 3 sets an error in the text apart from unreadable input (1) and refused arguments
    // (2).
    EXPECT_EQ(run.status, 3) << input;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("Ошибка в выражении"), std::string::npos) << run.err;
  }
}

TEST_F(PassTest, BadArgumentsAreRefused) {
  // No name, an unknown name, a missing argument, one too many, an unknown name that --help does
  // not excuse, and a clock that is not a number.
  for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
           {"pass"}, {"pass", "nonsense"}, {"pass", "extract"}, {"pass", "normalise", "extra"},
           {"pass", "nonsense", "--help"}, {"--clock", "abc", "pass", "normalise"}}) {
    const ToolRun run = Pass(words, "a\n");
    EXPECT_EQ(run.status, 2) << words.back();
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(run.err.empty());
  }
  // A missing or unknown name is answered with the names there are.
  for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{{"pass"}, {"pass", "nonsense"}})
    EXPECT_NE(Pass(words, "").err.find("argument-text, condition, contains-word"), std::string::npos);
}

TEST_F(PassTest, ClockIsOneWholeNumberOfSixtyFourBits) {
  // Never read as 0, never clamped: an empty value, a non-number, one beyond 64 bits.
  for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
           {"--clock", "", "pass", "functions"}, {"pass", "--clock", "", "functions"},
           {"--clock", "99999999999999999999", "pass", "functions"},
           {"--clock", "9223372036854775808", "pass", "functions"},
           {"--clock", "-9223372036854775809", "pass", "functions"},
           {"pass", "--clock", "1e3", "functions"}, {"--clock", "0x10", "pass", "functions"},
           {"--clock", " 5", "pass", "functions"}, {"--clock", "+-5", "pass", "functions"},
           {"--clock", "-", "pass", "functions"},
           {"--clock", "1", "pass", "--clock", "2", "functions"}}) {
    // The input calls rnd, which depends on the clock, so a value wrongly taken as some number
    // would show up as output and status 0.
    const ToolRun run = Pass(words, "x := rnd(3);\n");
    // The value stands second when --clock comes first, and third when it follows "pass". For the
    // row with two clocks this shows the first one.
    const std::string shown = words[0] == "--clock" ? words[1] : words[2];
    EXPECT_EQ(run.status, 2) << "[" << shown << "]";
    EXPECT_EQ(run.out, "");
    // rfind with position 0 can match only at the start, so this checks that the message begins
    // with these words.
    EXPECT_EQ(run.err.rfind("kaldo-cli: неверные аргументы: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("--clock"), std::string::npos) << run.err;
  }
  // The least 64-bit value, a plus sign, a negative zero and leading zeros are all whole numbers.
  // Only the status is checked, not what rnd makes of them.
  for (const std::string clock : {"-9223372036854775808", "+5", "-0", "007"}) {
    const ToolRun run = Pass({"--clock", clock, "pass", "functions"}, "x := rnd(3);\n");
    EXPECT_EQ(run.status, 0) << clock << run.err;
  }
}

TEST_F(PassTest, Utf8InputThatCannotBeUnitTextIsRefusedNamingTheLine) {
  for (const std::string input : {"a;\n\xff\xfe;\n", "a;\nb;\nгалочка ✓\n"}) {
    const ToolRun run = Pass({"pass", "--utf8", "normalise"}, input);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    // The byte 0xFF does not occur in valid UTF-8, so it tells the two texts apart. The space
    // after the number keeps "строка 2 " from matching a line such as 20.
    const std::string line = input.find('\xff') != std::string::npos ? "строка 2 " : "строка 3 ";
    EXPECT_NE(run.err.find(line), std::string::npos) << run.err;
  }
}

TEST_F(PassTest, HelpForThePassesAndForEachOne) {
  // Help that was asked for goes to standard output with status 0, whereas the refusals above
  // leave standard output empty.
  const ToolRun all = Pass({"pass", "--help"}, "");
  EXPECT_EQ(all.status, 0) << all.err;
  for (const char* part : {"pass [ПАРАМЕТРЫ] NAME [ARGS...]\n", "--utf8", "--clock MS", "replace-word WORD VALUE",
                           "inline FILE", "functions", "kaldo-cli pass NAME --help"})
    EXPECT_NE(all.out.find(part), std::string::npos) << part << "\n" << all.out;
  for (const auto& [words, usage] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"pass", "replace-word", "--help"}, "kaldo-cli pass [--utf8] [--clock MS] replace-word WORD VALUE\n"},
           {{"pass", "functions", "-h"}, "kaldo-cli pass [--utf8] [--clock MS] functions\n"}}) {
    // Help is given although replace-word lacks its two arguments here, so it must be recognised
    // before the arguments are counted.
    const ToolRun one = Pass(words, "");
    EXPECT_EQ(one.status, 0) << one.err;
    // The usage line has to open the help, and its line break is part of the match, so nothing may
    // follow the listed arguments.
    EXPECT_EQ(one.out.rfind("Использование: " + usage, 0), 0u) << one.out;
    EXPECT_NE(one.out.find("Вывод: "), std::string::npos) << one.out;
  }
}

}  // namespace
