#pragma once
// What the writer tests aim at: every kind of thing that can stand under a file's name and is no
// regular file, made in a temporary folder, and a way to tell afterwards whether a writer
// changed it.
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kaldo::test {

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What stands under a name; for a regular file its bytes too.
inline std::string Describe(const std::filesystem::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return "missing";
  if (S_ISLNK(info.st_mode)) return "link to " + std::filesystem::read_symlink(path).string();
  if (S_ISREG(info.st_mode)) return "file " + ReadBytes(path);
  if (S_ISDIR(info.st_mode)) return "folder";
  if (S_ISFIFO(info.st_mode)) return "pipe";
  if (S_ISSOCK(info.st_mode)) return "socket";
  if (S_ISCHR(info.st_mode)) return "character device";
  if (S_ISBLK(info.st_mode)) return "block device";
  return "other";
}

struct OddTarget {
  std::string name;    // in the folder
  const char* reason;  // UTF-8: the reason a writer refuses it with
};

// A temporary folder holding a pipe, a socket, a folder, a link to nothing, a loop of links, a
// write-protected file ("old" inside), a block device node and a device node like /dev/null
// ("null"). Device nodes need the right to make them (root); where that is refused the block
// device is not among the targets and `NullMade()` is false.
class OddTargetFolder {
 public:
  OddTargetFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kaldo_targets_XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
    ::mkfifo(Path("pipe").c_str(), 0600);
    targets_.push_back({"pipe", "это именованный канал, а не файл"});
    socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, Path("socket").c_str(), sizeof address.sun_path - 1);
    if (socket_ >= 0 && ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      targets_.push_back({"socket", "это сокет, а не файл"});
    }
    std::filesystem::create_directory(folder_ / "folder");
    targets_.push_back({"folder", "это папка, а не файл"});
    std::filesystem::create_symlink("nowhere", folder_ / "dangling");
    targets_.push_back({"dangling", "символическая ссылка ведёт к несуществующему файлу"});
    std::filesystem::create_symlink("loop2", folder_ / "loop1");
    std::filesystem::create_symlink("loop1", folder_ / "loop2");
    targets_.push_back({"loop1", "символические ссылки в пути образуют петлю"});
    std::ofstream(folder_ / "protected", std::ios::binary) << "old";
    std::filesystem::permissions(folder_ / "protected", std::filesystem::perms::owner_read |
                                                            std::filesystem::perms::group_read |
                                                            std::filesystem::perms::others_read);
    targets_.push_back({"protected", "файл защищён от записи"});
    if (::mknod(Path("block").c_str(), S_IFBLK | 0600, makedev(7, 200)) == 0) {
      targets_.push_back({"block", "это блочное устройство, а не файл"});
    }
    nullMade_ = ::mknod(Path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  }
  ~OddTargetFolder() {
    if (socket_ >= 0) ::close(socket_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  OddTargetFolder(const OddTargetFolder&) = delete;
  OddTargetFolder& operator=(const OddTargetFolder&) = delete;

  const std::vector<OddTarget>& Targets() const { return targets_; }
  bool NullMade() const { return nullMade_; }
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  const std::filesystem::path& Folder() const { return folder_; }
  // Temporary files of this program left in the folder.
  int Leftovers() const {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
      count += entry.path().filename().string().starts_with(".kaldo-");
    return count;
  }

 private:
  std::filesystem::path folder_;
  std::vector<OddTarget> targets_;
  int socket_ = -1;
  bool nullMade_ = false;
};

}  // namespace kaldo::test
