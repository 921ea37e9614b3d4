// Every reader of user files answers a folder, a missing file or an empty file with a message
// (or an empty result), never with an exception.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "model/IniFile.h"
#include "model/ModelFile.h"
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

TEST_F(FileReadTest, DeviceIsRefusedAndAPipeWithoutWriterReadsAsEmpty) {
  // /dev/zero never ends: reading it whole would never return.
  Net device;
  NoProgress progress;
  const LoadResult refused = LoadModelFile("/dev/zero", device, progress);
  EXPECT_NE(Cp1251ToUtf8(refused.error).find("«/dev/zero»: это устройство"), std::string::npos)
      << Cp1251ToUtf8(refused.error);
  IniFile ini;
  EXPECT_NE(ini.LoadFile("/dev/zero"), "");

  ASSERT_EQ(::mkfifo(Path("pipe.ALF").c_str(), 0600), 0);
  Net net;
  EXPECT_TRUE(LoadModelFile(Path("pipe.ALF"), net, progress).Ok());
  EXPECT_TRUE(net.NetList().empty());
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
