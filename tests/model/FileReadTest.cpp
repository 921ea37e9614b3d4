// Every reader of user files answers a folder, a missing file, anything that is not a regular
// file, a file beyond its size limit or an empty file with a message (or an empty result),
// never with an exception or a wait.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "model/IniFile.h"
#include "model/FileErrors.h"
#include "model/FileNames.h"
#include "model/ModelFile.h"
#include "model/SettingsStore.h"
#include "model/TextEncoding.h"
#include "script/UnitText.h"

namespace kaldo {
namespace {

namespace fs = std::filesystem;

class FileReadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("kaldo-fileread-" + std::to_string(::getpid()));
    fs::create_directories(folder_ / "model.ALF");
    std::ofstream(folder_ / "empty.ALF").flush();
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string Path(const char* name) const { return (folder_ / name).string(); }
  fs::path folder_;
};

TEST_F(FileReadTest, FolderAndMissingFileGiveMessages) {
  for (const char* name : {"model.ALF", "missing.ALF"}) {
    SCOPED_TRACE(name);
    IniFile ini;
    const std::string iniError = ini.LoadFile(Path(name));
    EXPECT_NE(Cp1251ToUtf8(iniError).find("Не удалось прочитать файл"), std::string::npos);

    Net net;
    NoProgress progress;
    const LoadResult loaded = LoadModelFile(Path(name), net, progress);
    EXPECT_FALSE(loaded.Ok());
    EXPECT_TRUE(net.NetList().empty());

    std::string unitError;
    EXPECT_FALSE(ReadUnitText(Path(name), &unitError).has_value());
    EXPECT_NE(Cp1251ToUtf8(unitError).find(Path(name)), std::string::npos);
  }
}

// What is not a regular file is refused before anything is read: a device or a pipe may never
// end (an endless writer once filled 5 GB in seconds) or never start (an idle one kept the
// program from showing any window).
TEST_F(FileReadTest, WhatIsNotARegularFileIsRefusedByEveryReader) {
  ASSERT_EQ(::mkfifo(Path("idle.ALF").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(Path("endless.ALF").c_str(), 0600), 0);
  // A writer that never stops, waiting for a reader to open the pipe.
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    const int fd = ::open(Path("endless.ALF").c_str(), O_WRONLY);
    const std::string chunk(1 << 16, 'x');
    while (fd >= 0 && ::write(fd, chunk.data(), chunk.size()) > 0) {
    }
    _exit(0);
  }
  fs::create_symlink("loop-b.ALF", folder_ / "loop-a.ALF");
  fs::create_symlink("loop-a.ALF", folder_ / "loop-b.ALF");
  fs::create_symlink("nowhere.ALF", folder_ / "dangling.ALF");
  const struct {
    std::string path;
    const char* reason;  // UTF-8
  } cases[] = {
      {"/dev/zero", "это устройство, а не файл"},
      {Path("idle.ALF"), "это именованный канал, а не файл"},
      {Path("endless.ALF"), "это именованный канал, а не файл"},
      {Path("loop-a.ALF"), "символические ссылки в пути образуют петлю"},
      {Path("dangling.ALF"), "файл или папка не найдены"},
      {Path("model.ALF"), "это папка, а не файл"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string expected = "«" + c.path + "»: " + c.reason;
    Net net;
    NoProgress progress;
    const LoadResult model = LoadModelFile(c.path, net, progress);
    EXPECT_NE(Cp1251ToUtf8(model.error).find(expected), std::string::npos) << Cp1251ToUtf8(model.error);
    IniFile ini;
    const std::string iniError = Cp1251ToUtf8(ini.LoadFile(c.path));
    EXPECT_NE(iniError.find(expected), std::string::npos) << iniError;
    std::string unitError;
    EXPECT_FALSE(ReadUnitText(c.path, &unitError).has_value());
    EXPECT_NE(Cp1251ToUtf8(unitError).find(expected), std::string::npos) << Cp1251ToUtf8(unitError);
  }
  ::kill(writer, SIGKILL);
  ::waitpid(writer, nullptr, 0);
}

// Every reader stops at its limit, whatever the file claims or holds: a sparse file reports its
// size before a byte is read, and a file that grows while it is read is cut off one byte past.
TEST_F(FileReadTest, ReadersStopAtTheirSizeLimits) {
  const struct {
    const char* what;
    std::size_t limit;
    std::function<std::string(const std::string&)> read;  // the message, UTF-8
  } readers[] = {
      {"model file", kMaxModelFileBytes,
       [](const std::string& path) {
         Net net;
         NoProgress progress;
         return Cp1251ToUtf8(LoadModelFile(path, net, progress).error);
       }},
      {"unit text", kMaxUnitTextBytes,
       [](const std::string& path) {
         std::string error;
         ReadUnitText(path, &error);
         return Cp1251ToUtf8(error);
       }},
      {"settings file", kMaxSettingsFileBytes,
       [](const std::string& path) {
         IniFile ini;
         return Cp1251ToUtf8(ReadSettingsFile(path, ini).message);
       }},
  };
  for (const auto& reader : readers) {
    SCOPED_TRACE(reader.what);
    const fs::path sparse = folder_ / "sparse";
    std::ofstream(sparse).flush();
    fs::resize_file(sparse, reader.limit + 1);
    const std::string error = reader.read(sparse.string());
    EXPECT_NE(error.find("файл больше наибольшего размера, который читает программа (" +
                         std::to_string(reader.limit) + " байт)"),
              std::string::npos)
        << error;
    fs::remove(sparse);
  }
  // The largest size itself is read.
  std::ofstream(folder_ / "ten") << "0123456789";
  std::string bytes;
  EXPECT_EQ(ReadFileBytes(Path("ten"), bytes, 9), kProblemOverSizeLimit);
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(ReadFileBytes(Path("ten"), bytes, 10), 0);
  EXPECT_EQ(bytes, "0123456789");
}

TEST_F(FileReadTest, EmptyFileReadsAsNothing) {
  Net net;
  NoProgress progress;
  EXPECT_TRUE(LoadModelFile(Path("empty.ALF"), net, progress).Ok());
  std::string unitError;
  auto unit = ReadUnitText(Path("empty.ALF"), &unitError);
  ASSERT_TRUE(unit.has_value());
  EXPECT_TRUE(unit->empty());
}

}  // namespace
}  // namespace kaldo
