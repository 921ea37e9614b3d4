// The one target rule of every writer: whatever stands under the name and is not a regular file
// (a pipe, a socket, a device, a folder, a link to nothing, a loop of links) is neither replaced
// nor renamed over, a write-protected file is not replaced, and a character device is written
// into only where the writer allows it.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "model/FileErrors.h"
#include "model/ModelFile.h"
#include "model/SettingsStore.h"
#include "model/TextEncoding.h"
#include "script/UnitText.h"
#include "simulation/StatisticsLog.h"

namespace kaldo {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What stands under a name, for telling whether a writer changed it.
std::string Describe(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return "missing";
  if (S_ISLNK(info.st_mode)) return "link to " + fs::read_symlink(path).string();
  if (S_ISREG(info.st_mode)) return "file " + ReadBytes(path);
  if (S_ISDIR(info.st_mode)) return "folder";
  if (S_ISFIFO(info.st_mode)) return "pipe";
  if (S_ISSOCK(info.st_mode)) return "socket";
  if (S_ISCHR(info.st_mode)) return "character device";
  if (S_ISBLK(info.st_mode)) return "block device";
  return "other";
}

class OddTargets : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kaldo_targets_XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
  }
  void TearDown() override {
    for (int fd : sockets_) ::close(fd);
    fs::remove_all(folder_);
  }

  struct Odd {
    std::string name;
    const char* reason;  // UTF-8; the reason a writer gives
  };

  // Makes every kind of target that is not a regular file, and a write-protected file. Device
  // nodes need the right to make them (root); where that is refused their rows are left out.
  std::vector<Odd> MakeOddTargets() {
    std::vector<Odd> odd;
    EXPECT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
    odd.push_back({"pipe", "это именованный канал, а не файл"});
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, Path("socket").c_str(), sizeof address.sun_path - 1);
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      sockets_.push_back(fd);
      odd.push_back({"socket", "это сокет, а не файл"});
    }
    fs::create_directory(folder_ / "folder");
    odd.push_back({"folder", "это папка, а не файл"});
    fs::create_symlink("nowhere", folder_ / "dangling");
    odd.push_back({"dangling", "символическая ссылка ведёт к несуществующему файлу"});
    fs::create_symlink("loop2", folder_ / "loop1");
    fs::create_symlink("loop1", folder_ / "loop2");
    odd.push_back({"loop1", "символические ссылки в пути образуют петлю"});
    std::ofstream(folder_ / "protected", std::ios::binary) << "[S]\r\nk=old\r\n";
    fs::permissions(folder_ / "protected", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    odd.push_back({"protected", "файл защищён от записи"});
    if (::mknod(Path("block").c_str(), S_IFBLK | 0600, makedev(7, 200)) == 0) {
      odd.push_back({"block", "это блочное устройство, а не файл"});
    }
    devicesMade_ = ::mknod(Path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;  // as /dev/null
    return odd;
  }

  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  // Temporary files of ours left in the folder.
  int Leftovers() const {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder_))
      count += entry.path().filename().string().starts_with(".kaldo-");
    return count;
  }

  fs::path folder_;
  std::vector<int> sockets_;
  bool devicesMade_ = false;
};

struct Writer {
  const char* what;
  std::function<std::string(const std::string&)> write;  // "" or the message, Windows-1251
};

std::vector<Writer> EveryWriter(const Net& net, Devices devices) {
  return {
      {"model file",
       [&net, devices](const std::string& path) {
         NoProgress progress;
         return SaveModelFile(net, path, {}, progress, devices);
       }},
      {"unit text",
       [](const std::string& path) {
         std::string error;
         WriteUnitText(path, UnitTemplate(), &error);
         return error;
       }},
      {"settings file",
       [](const std::string& path) {
         IniFile ini;
         ini.WriteString("FormParametr", "ColorLinia", "clRed");
         return WriteSettingsFile(path, ini);
       }},
      {"whole file (net picture, settings store)",
       [devices](const std::string& path) {
         const int failure = WriteFileWhole(path, "new bytes", devices);
         return failure == 0 ? std::string() : FileFailure("записать", path, failure);
       }},
      {"statistics file",
       [](const std::string& path) {
         StatisticsFile file(path);
         file.Append({"record"});
         return file.Finish();
       }},
      {"streamed output (trace)",
       [devices](const std::string& path) {
         OutputFile out;
         int failure = out.Open(path, devices);
         out.Write("{\"takt\": 1}\n");
         if (failure == 0) failure = out.Commit();
         return failure == 0 ? std::string() : FileFailure("записать", path, failure);
       }},
  };
}

TEST_F(OddTargets, NoWriterReplacesWhatIsNotARegularFile) {
  Net net;
  net.CreateElement(net.NextName(kCircle), 10, 10, true, false);
  const std::vector<Odd> odd = MakeOddTargets();
  for (Devices devices : {Devices::Refused, Devices::WrittenInto}) {
    for (const Writer& writer : EveryWriter(net, devices)) {
      for (const Odd& target : odd) {
        SCOPED_TRACE(std::string(writer.what) + " into " + target.name);
        const std::string before = Describe(folder_ / target.name);
        const std::string error = Cp1251ToUtf8(writer.write(Path(target.name)));
        EXPECT_NE(error.find("«" + Path(target.name) + "»: " + target.reason), std::string::npos) << error;
        EXPECT_EQ(Describe(folder_ / target.name), before);
        EXPECT_EQ(Leftovers(), 0);
      }
    }
  }
}

TEST_F(OddTargets, ACharacterDeviceIsWrittenIntoOnlyWhereAllowed) {
  MakeOddTargets();
  if (!devicesMade_) GTEST_SKIP() << "device nodes cannot be made here";
  Net net;
  const struct {
    Devices devices;
    std::vector<std::string> writtenInto;  // the writers that write into the device
  } cases[] = {
      // The statistics file takes a device wherever it is named, the other writers only when
      // the command line names it.
      {Devices::Refused, {"statistics file"}},
      {Devices::WrittenInto, {"model file", "whole file (net picture, settings store)", "statistics file",
                              "streamed output (trace)"}},
  };
  for (const auto& c : cases) {
    for (const Writer& writer : EveryWriter(net, c.devices)) {
      SCOPED_TRACE(writer.what);
      const bool into = std::find(c.writtenInto.begin(), c.writtenInto.end(), writer.what) != c.writtenInto.end();
      const std::string error = Cp1251ToUtf8(writer.write(Path("null")));
      if (into) {
        EXPECT_EQ(error, "");
      } else {
        EXPECT_NE(error.find("«" + Path("null") + "»: это устройство, а не файл"), std::string::npos) << error;
      }
      EXPECT_EQ(Describe(folder_ / "null"), "character device");
      EXPECT_EQ(Leftovers(), 0);
    }
  }
}

TEST_F(OddTargets, RegularFilesAndLinksToThemAreReplacedWhole) {
  Net net;
  for (const Writer& writer : EveryWriter(net, Devices::Refused)) {
    SCOPED_TRACE(writer.what);
    std::ofstream(folder_ / "file", std::ios::binary) << "[S]\r\nk=old\r\n";
    fs::remove(folder_ / "link");
    fs::create_symlink("file", folder_ / "link");
    for (const char* name : {"missing", "file", "link"}) {
      EXPECT_EQ(Cp1251ToUtf8(writer.write(Path(name))), "") << name;
    }
    EXPECT_EQ(Describe(folder_ / "link"), "link to file");
    EXPECT_EQ(ReadBytes(folder_ / "link"), ReadBytes(folder_ / "missing"));
    EXPECT_EQ(Leftovers(), 0);
    fs::remove(folder_ / "missing");
  }
}

// Every writer says what failed and why, in Russian; a full device gives the reason of a full
// disk.
TEST_F(OddTargets, AFailedWriteSaysWhatAndWhy) {
  Net net;
  for (const Writer& writer : EveryWriter(net, Devices::WrittenInto)) {
    SCOPED_TRACE(writer.what);
    const std::string missing = Path("no/such/folder");
    EXPECT_NE(Cp1251ToUtf8(writer.write(missing)).find("«" + missing + "»: файл или папка не найдены"),
              std::string::npos);
  }
  for (const char* writer : {"model file", "statistics file", "streamed output (trace)"}) {
    for (const Writer& w : EveryWriter(net, Devices::WrittenInto)) {
      if (std::string(w.what) != writer) continue;
      SCOPED_TRACE(writer);
      const std::string error = Cp1251ToUtf8(w.write("/dev/full"));
      EXPECT_NE(error.find("«/dev/full»: нет места на диске"), std::string::npos) << error;
    }
  }
}

TEST(TemporaryNames, NameTheirFileAndProcess) {
  const std::string prefix = TemporaryPrefix("model.ALF");
  EXPECT_EQ(prefix.size(), std::string(".kaldo-").size() + 16 + 1);
  EXPECT_EQ(TemporaryPrefix("model.ALF"), prefix);
  EXPECT_NE(TemporaryPrefix("model.ald"), prefix);
  const std::string name = NewTemporaryName("model.ALF");
  EXPECT_EQ(TemporaryOwner(name + ".tmp", prefix), ::getpid());
  EXPECT_NE(NewTemporaryName("model.ALF"), name);
  for (const std::string& other : {std::string("model.ALF"), prefix, prefix + "12", prefix + "x-1", prefix + "-1",
                                  TemporaryPrefix("other") + "12-1"}) {
    EXPECT_EQ(TemporaryOwner(other, prefix), 0) << other;
  }
}

}  // namespace
}  // namespace kaldo
