// "tevan.ini" with damage in it: what is readable is read, the user is told once, and the file as
// it was is kept as "tevan.ini.bad" before it is written over.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "model/ColourTable.h"
#include "model/Settings.h"
#include "model/SettingsStore.h"
#include "model/TextEncoding.h"

namespace kaldo {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Binary mode keeps CRLF and control bytes as they are, which the exact comparisons need. A file
// that cannot be opened gives an empty string.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, std::string_view bytes) {
  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // the next read. Writing by length lets NUL bytes through.
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Every test gets a folder of its own, removed afterwards with all that is in it, so no test sees
// another's ini file or kept copy.
class SettingsStore : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer and not a
    // literal.
    std::string pattern = (fs::temp_directory_path() / "kaldo_settings_XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string Ini() const { return (folder_ / "tevan.ini").string(); }
  std::string Bad() const { return Ini() + ".bad"; }
  fs::path folder_;
};

TEST_F(SettingsStore, DamagedFileIsReadAsFarAsItGoesAndKeptBeforeItIsWritten) {
  const std::string good = "[FormParametr]\r\nSizeArrow_Default=7\r\nColorLinia=clGreen\r\n[Statistika]\r\nStart_Stat=1\r\n";
  const struct {
    const char* what;
    std::string bytes;
    const char* lines;  // the skipped lines the message names
  } cases[] = {
      {"one stray control byte", "[FormParametr]\r\nSizeArrow_Default=7\r\nKolAtrib\x01=3\r\nColorLinia=clGreen\r\n"
                                 "[Statistika]\r\nStart_Stat=1\r\n", "3"},
      {"a NUL inside a section header", "[FormParametr]\r\nSizeArrow_Default=7\r\nColorLinia=clGreen\r\n[Stat\0ist]\r\nx=1\r\n"
                                        "[Statistika]\r\nStart_Stat=1\r\n"s, "4"},
      {"a line that is no key", "[FormParametr]\r\nSizeArrow_Default=7\r\ngarbage\r\nColorLinia=clGreen\r\n[Statistika]\r\nStart_Stat=1\r\n", "3"},
      {"a repeated key", good + "[FormParametr]\r\nColorLinia=clRed\r\n", "7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The copy kept for the previous case must go, or the comparison below could be looking at the
    // wrong bytes.
    fs::remove(Bad());
    WriteBytes(Ini(), c.bytes);
    IniFile file;
    const SettingsFileRead read = ReadSettingsFile(Ini(), file);
    EXPECT_TRUE(read.damaged);
    // Messages are made in CP1251, while the literals in this source are UTF-8.
    const std::string message = Cp1251ToUtf8(read.message);
    EXPECT_NE(message.find("«" + Ini() + "» повреждён"), std::string::npos) << message;
    // The full stop after the number closes the list, so a message that named further lines would
    // not match.
    EXPECT_NE(message.find(std::string("пропущены строки ") + c.lines + "."), std::string::npos) << message;
    EXPECT_NE(message.find("«" + Bad() + "»"), std::string::npos) << message;
    TSettings settings = DefaultSettings();
    PlainEditorValues editor;
    ReadValues(file, editor, settings);
    // The size stands before the damage in every case, and in the first three the statistics flag
    // stands after it, so reading must go on past a bad line.
    EXPECT_EQ(settings.SizeArrow_Default, 7);
    EXPECT_EQ(settings.ColorLinia, kColourGreen);
    EXPECT_TRUE(settings.Start_Stat);

    // Written over: the damaged bytes are kept first, exactly.
    file.WriteInteger("FormParametr", "SizeArrow_Default", 8);
    ASSERT_EQ(WriteSettingsFile(Ini(), file), "");
    EXPECT_EQ(ReadBytes(Bad()), c.bytes);
    IniFile again;
    // The new file reads as undamaged, so the skipped lines were not carried over into it, while
    // the good values were.
    EXPECT_FALSE(ReadSettingsFile(Ini(), again).damaged);
    EXPECT_EQ(again.ReadInteger("FormParametr", "SizeArrow_Default", 0), 8);
    EXPECT_EQ(again.ReadString("FormParametr", "ColorLinia", ""), "clGreen");
  }
}

// A comment line and a blank line are no damage, and neither is a missing file. Both passes must
// write without an error and leave no copy behind.
TEST_F(SettingsStore, CleanOrMissingFileHasNothingToSayAndNoCopy) {
  for (const bool exists : {false, true}) {
    SCOPED_TRACE(exists);
    fs::remove(Ini());
    if (exists) WriteBytes(Ini(), "; mine\r\n[FormParametr]\r\nSizeArrow_Default=7\r\n\r\n");
    IniFile file;
    const SettingsFileRead read = ReadSettingsFile(Ini(), file);
    EXPECT_FALSE(read.damaged);
    EXPECT_EQ(read.message, "");
    ASSERT_EQ(WriteSettingsFile(Ini(), file), "");
    EXPECT_FALSE(fs::exists(Bad()));
  }
}

TEST_F(SettingsStore, DamagedFileThatCannotBeKeptIsNotWrittenOver) {
  const std::string damaged = "[FormParametr]\r\nSizeArrow_Default=7\x02\r\n";
  WriteBytes(Ini(), damaged);
  // A folder under the copy's name blocks the copy. The store must then give up the write, because
  // writing over the file would destroy the only record of the damaged text.
  fs::create_directory(Bad());  // no copy can go there
  IniFile file;
  ReadSettingsFile(Ini(), file);
  const std::string error = Cp1251ToUtf8(WriteSettingsFile(Ini(), file));
  EXPECT_NE(error.find("«" + Bad() + "»: это папка, а не файл"), std::string::npos) << error;
  EXPECT_NE(error.find("настройки не записаны"), std::string::npos) << error;
  // The error alone is not enough: the bytes on disk must be untouched.
  EXPECT_EQ(ReadBytes(Ini()), damaged);
}

// A folder in place of the ini file exists but cannot be read. Unlike a missing file, this counts
// as damaged and is reported with its reason.
TEST_F(SettingsStore, FileThatCannotBeReadGivesDefaultsAndItsReason) {
  fs::create_directory(Ini());
  IniFile file;
  const SettingsFileRead read = ReadSettingsFile(Ini(), file);
  EXPECT_TRUE(read.damaged);
  EXPECT_NE(Cp1251ToUtf8(read.message).find("«" + Ini() + "»: это папка, а не файл. Настройки взяты по умолчанию."),
            std::string::npos)
      << Cp1251ToUtf8(read.message);
  // No sections were read, so every value falls back to its default, as the message says.
  EXPECT_EQ(file.SectionCount(), 0u);
}

}  // namespace
}  // namespace kaldo
