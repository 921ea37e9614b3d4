// kaldo-cli export to pictures (.svg, .png, .pdf): every example in every format without a
// display, as other programs read them; the PNG's size at a scale; the names as the settings
// show them; the refused arguments and models; and the other subcommands, which never start Qt.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <utility>

#include "FileTargets.h"
#include "model/ModelFile.h"
#include "model/Net.h"

namespace {

namespace fs = std::filesystem;

#if KALDO_CLI_PICTURES
// The flag is an ordinary constant, so every test below compiles in both builds and SetUp decides
// at run time whether to skip.
constexpr bool kPictures = true;
#else
constexpr bool kPictures = false;
#endif

// No display of any kind, and a platform asked for that is not there: a picture export that
// looked for either would fail.
const std::string kNoDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb ";
// Used where Qt must show itself if it starts: a Qt that took its platform from this environment
// would find no such plugin and fail.
const std::string kNoPlatform = "env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=no-such-platform ";

using kaldo::test::ReadBytes;

// What one finished command left behind: its exit status, or -1 if it did not exit normally, and
// the full text of each stream.
struct Result {
  int status;
  std::string out;
  std::string err;
};

struct Size {
  long width = 0;
  long height = 0;
  bool operator==(const Size&) const = default;
};

// The width and height in a PNG's header (its IHDR chunk); none for other bytes.
std::optional<Size> PngSize(const std::string& bytes) {
  // 24 bytes cover the signature (8), the chunk's length (4) and type (4), then the width and
  // height (4 each). The length is tested first because compare throws when its start lies past
  // the end, and the reads below go up to byte 23.
  if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0)
    return std::nullopt;
  // PNG stores its numbers with the high byte first: bytes 0, 0, 1, 44 give 1 * 256 + 44 = 300.
  // Without the cast to unsigned char, a byte of 128 or more would count as negative where char is
  // signed.
  auto number = [&](std::size_t at) {
    long value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = value * 256 + static_cast<unsigned char>(bytes[at + i]);
    return value;
  };
  return Size{number(16), number(20)};
}

// The size of an SVG's view box ("0 0 W H").
std::optional<Size> SvgSize(const std::string& text) {
  // Only a box that starts at 0 0 and has whole numbers matches; fractions or another origin give
  // no size. The match points into the text, which therefore has to stay alive until both numbers
  // are converted.
  std::smatch match;
  if (!std::regex_search(text, match, std::regex("viewBox=\"0 0 ([0-9]+) ([0-9]+)\""))) return std::nullopt;
  return Size{std::stol(match[1]), std::stol(match[2])};
}

// The shell's own lookup answers through its exit status, so the tool itself is not run.
bool Installed(const std::string& tool) { return std::system(("command -v " + tool + " >/dev/null").c_str()) == 0; }

// Each test gets a fresh directory and drives the real program through the shell. File names
// therefore go through Path or Example, which add the quotes, while options are passed as they
// stand.
class PictureCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here returns from SetUp, and GoogleTest then leaves out the test's body, so no
    // command runs in a build without pictures.
    if (!kPictures) GTEST_SKIP() << "kaldo-cli is built without the desktop program's libraries: no pictures";
    // The process number keeps test programs running at the same time apart. Tests within one
    // process reuse the same name, which works because TearDown removes the directory after each.
    dir = fs::temp_directory_path() / ("kaldo_picture_cli_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The variable is set in the test's own process and inherited by each command it starts; the
    // last argument replaces a value that is already there.
    setenv("KALDO_HOME", dir.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Both streams go to fixed files that the shell truncates at every call, so a Result holds the
  // output of its own command only. The files are read after system returns, when the command has
  // ended.
  Result Run(const std::string& command) const {
    const int raw = std::system(
        (command + " >'" + (dir / "stdout").string() + "' 2>'" + (dir / "stderr").string() + "'").c_str());
    // system returns a wait status, not the exit code, so it has to be unpacked before it is
    // compared with 1 or 2.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadBytes(dir / "stdout"), ReadBytes(dir / "stderr")};
  }
  // The environment text comes first on the command line and must end with a space, since the
  // quoted program path follows it directly. By default a command sees no display.
  Result Cli(const std::string& arguments, const std::string& environment = kNoDisplay) const {
    return Run(environment + "'" KALDO_CLI "' " + arguments);
  }
  // A tool's exit status and output on a file of ours.
  Result Tool(const std::string& tool, const std::string& arguments) const { return Run(tool + " " + arguments); }
  std::string Path(const std::string& name) const { return "'" + (dir / name).string() + "'"; }
  static std::string Example(const std::string& name) { return "'" + std::string(KALDO_EXAMPLES) + "/" + name + "'"; }

  fs::path dir;
};

// The three formats are checked against each other: the SVG gives the expected size, the PNG must
// match it, and the PDF is judged by its signature. The outside tools add deeper checks only where
// they are installed.
TEST_F(PictureCommands, EveryExampleInEveryFormatWithoutADisplay) {
  std::string skipped;
  for (const std::string name : {"bank", "router", "assembly", "generator", "attributes"}) {
    for (const std::string extension : {".svg", ".png", ".pdf"}) {
      const Result run = Cli("export " + Example(name + ".ALF") + " " + Path(name + extension));
      ASSERT_EQ(run.status, 0) << name << extension << "\n" << run.err;
      EXPECT_EQ(run.err, "") << name << extension << ": nothing but the picture, no word of Qt's";
      EXPECT_EQ(run.out, "") << name << extension;
    }
    const std::string svg = ReadBytes(dir / (name + ".svg"));
    const std::optional<Size> svgSize = SvgSize(svg);
    // This has to be an assertion: if both readers found no size, the two empty optionals would
    // compare equal and the next check would pass.
    ASSERT_TRUE(svgSize.has_value()) << svg.substr(0, 300);
    // The PNG at scale 1 is the SVG's picture in pixels.
    EXPECT_EQ(PngSize(ReadBytes(dir / (name + ".png"))), svgSize) << name;
    EXPECT_TRUE(ReadBytes(dir / (name + ".pdf")).starts_with("%PDF-")) << name;
    if (Installed("xmllint")) {
      const Result lint = Tool("xmllint", "--noout " + Path(name + ".svg"));
      EXPECT_EQ(lint.status, 0) << lint.err;
    } else {
      skipped = "xmllint (libxml2-utils)";
    }
    if (Installed("pdfinfo")) {
      const Result info = Tool("pdfinfo", Path(name + ".pdf"));
      EXPECT_EQ(info.status, 0) << info.err;
      // The newline is part of the searched text, so a count such as 10 does not pass for 1.
      EXPECT_NE(info.out.find("Pages:           1\n"), std::string::npos) << info.out;
      // The title must be the model's file name without its extension, such as bank for bank.ALF.
      EXPECT_NE(info.out.find("Title:           " + name + "\n"), std::string::npos) << info.out;
    } else {
      skipped += (skipped.empty() ? "" : ", ") + std::string("pdfinfo (poppler-utils)");
    }
  }
  // The skip comes last so that the checks needing no tool have already run for every example. A
  // failure recorded before it still fails the test.
  if (!skipped.empty()) GTEST_SKIP() << "not installed, their checks left out: " << skipped;
}

// The export without --scale gives the natural size, and every scaled export is measured against
// it.
TEST_F(PictureCommands, PngTakesItsScale) {
  ASSERT_EQ(Cli("export " + Example("router.ALF") + " " + Path("one.png")).status, 0);
  const std::optional<Size> natural = PngSize(ReadBytes(dir / "one.png"));
  ASSERT_TRUE(natural.has_value());
  // 0.1 and 10 are the ends of the accepted range, so both limits are shown to be allowed; the
  // refusal test tries values just outside.
  for (const double scale : {0.1, 0.5, 1.5, 2.0, 10.0}) {
    char text[16];
    // The %g form writes 2.0 as 2 and 0.5 as 0.5, so whole and fractional arguments are both
    // tried.
    std::snprintf(text, sizeof text, "%g", scale);
    const Result run = Cli("export " + Example("router.ALF") + " " + Path("scaled.png") + " --scale " + text);
    ASSERT_EQ(run.status, 0) << text << "\n" << run.err;
    // A part of a pixel counts as a whole one: 101 pixels at 0.5 are 50.5 and become 51. The tiny
    // subtraction keeps a product that should be whole, but lands just above it through rounding,
    // from gaining a pixel.
    const Size expected{long(std::ceil(natural->width * scale - 1e-9)), long(std::ceil(natural->height * scale - 1e-9))};
    EXPECT_EQ(PngSize(ReadBytes(dir / "scaled.png")), expected) << text;
  }
}

TEST_F(PictureCommands, NamesAreDrawnWhenTheSettingsShowThem) {
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the program reads it. Binary mode keeps the line ends exactly as given.
  std::ofstream(dir / "no-names.ini", std::ios::binary) << "[Extensions]\r\nShowNames=0\r\n";
  ASSERT_EQ(Cli("export " + Example("bank.ALF") + " " + Path("names.png")).status, 0);
  ASSERT_EQ(Cli("export " + Example("bank.ALF") + " " + Path("bare.png") + " --settings " + Path("no-names.ini")).status, 0);
  // An unreadable picture becomes height 0 instead of throwing, and the comparisons below then
  // fail.
  const Size names = PngSize(ReadBytes(dir / "names.png")).value_or(Size{});
  const Size bare = PngSize(ReadBytes(dir / "bare.png")).value_or(Size{});
  // The names stand under the elements: without them the picture ends at the transitions.
  EXPECT_GT(names.height, bare.height + 10);
  // The sum is 65, so with the check above the picture with names has to be at least 76 pixels
  // high.
  EXPECT_EQ(bare.height, 45 + 2 * 10);  // PEREXOD's 45 pixels and the margins
}

// Refused arguments must end with status 2 and an empty model with status 1. In both cases an
// existing picture keeps its bytes and no new file appears.
TEST_F(PictureCommands, RefusedArgumentsAndModelsWriteNothing) {
  kaldo::Net empty;
  kaldo::NoProgress progress;
  // SaveModelFile returns an error text, so an empty string means the model was written.
  ASSERT_EQ(kaldo::SaveModelFile(empty, (dir / "empty.ALF").string(), {}, progress), "");
  // This file is the target of several refused exports, and its content shows at the end whether
  // one of them touched it.
  std::ofstream(dir / "old.png") << "old";
  const struct {
    std::string arguments;
    int status;
    std::string message;
  } cases[] = {
      {"old.png --scale 0.05", 2, "--scale 0.05: масштаб 0.05 вне допустимых пределов: от 0.1 до 10"},
      {"old.png --scale 11", 2, "вне допустимых пределов"},
      {"old.png --scale abc", 2, "значение «abc» не подходит для --scale: нужно число с точкой"},
      {"old.png --scale 1,5", 2, "не подходит для --scale"},
      {"old.png --scale nan", 2, "не подходит для --scale"},
      {"old.png --scale ''", 2, "не подходит для --scale"},
      {"out.svg --scale 2", 2, "--scale задаёт масштаб только рисунка в формате .png, а не .svg"},
      {"out.pnml --scale 2", 2, "только рисунка в формате .png"},
      {"out.gif", 2, "не понять формат: известны .pnml, .svg, .png, .pdf"},
  };
  for (const auto& c : cases) {
    // The text is cut at its first space so that only the file name is put in the test directory
    // and quoted: old.png --scale 11 becomes the quoted path followed by the option. An entry
    // without a space has no options to add.
    const Result run = Cli("export " + Example("bank.ALF") + " " + Path(c.arguments.substr(0, c.arguments.find(' '))) +
                           (c.arguments.find(' ') == std::string::npos ? "" : c.arguments.substr(c.arguments.find(' '))));
    EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << "\n" << run.err;
  }
  const Result nothing = Cli("export " + Path("empty.ALF") + " " + Path("old.png"));
  EXPECT_EQ(nothing.status, 1);
  EXPECT_NE(nothing.err.find("в модели нет ни одного элемента: рисовать нечего"), std::string::npos) << nothing.err;
  EXPECT_EQ(ReadBytes(dir / "old.png"), "old");
  for (const char* name : {"out.svg", "out.pnml", "out.gif"}) EXPECT_FALSE(fs::exists(dir / name)) << name;
}

// Qt is started for the pictures only, on its offscreen platform whatever QT_QPA_PLATFORM says;
// the other subcommands never start it.
TEST_F(PictureCommands, OnlyThePicturesStartQtAndNeverOnADisplay) {
  // The first three commands draw nothing and the last one draws. All must succeed under a
  // platform name that does not exist.
  const std::pair<std::string, std::string> commands[] = {
      {"run " + Example("bank.ALF") + " --takts 3", "run"},
      {"export " + Example("bank.ALF") + " " + Path("bank.pnml"), "PNML"},
      {"check " + Example("router.ALF"), "check"},
      {"export " + Example("bank.ALF") + " " + Path("bank.png"), "picture"},
  };
  for (const auto& [arguments, what] : commands) {
    const Result run = Cli(arguments, kNoPlatform);
    EXPECT_EQ(run.status, 0) << what << "\n" << run.err;
    // Qt's complaint about a platform it cannot load contains this word, so its absence is checked
    // besides the status.
    EXPECT_EQ(run.err.find("platform"), std::string::npos) << what << "\n" << run.err;
  }
  // Status 0 alone would not show that a picture was made, so the file's header is read as well.
  EXPECT_TRUE(PngSize(ReadBytes(dir / "bank.png")).has_value());
}

TEST_F(PictureCommands, HelpTellsTheFormatsAndTheScale) {
  const Result help = Cli("export --help");
  EXPECT_EQ(help.status, 0);
  // These parts are searched in standard output, where requested help belongs; the text around
  // them is free to change.
  for (const char* part : {".pnml, .svg, .png, .pdf", "--scale", "ShowNames"})
    EXPECT_NE(help.out.find(part), std::string::npos) << part << "\n" << help.out;
}

}  // namespace
