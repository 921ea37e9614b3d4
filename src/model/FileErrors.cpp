#include "model/FileErrors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>

#include "model/TextEncoding.h"

namespace kaldo {

namespace {

void CloseQuietly(int fd) {
  if (fd >= 0) ::close(fd);
}

// A name for the temporary file next to the target, unique within this process and run. It is
// short whatever the target's name is: a target name near the longest a folder allows must
// still be writable.
std::string TemporaryPath(const std::string& path) {
  static std::atomic<unsigned> serial{0};
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  const std::string name =
      ".kaldo-save-" + std::to_string(::getpid()) + "_" + std::to_string(serial++) + ".tmp";
  return (folder / name).string();
}

// 0 or the errno value of the failure.
int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

}  // namespace

std::string FileErrorText(int errorNumber) {
  const char* text;
  switch (errorNumber) {
    case ENOENT: text = "файл или папка не найдены"; break;
    case EACCES:
    case EPERM: text = "нет доступа"; break;
    case EISDIR: text = "это папка, а не файл"; break;
    case ENODEV: text = "это устройство, а не файл"; break;
    case ENOTDIR: text = "часть пути не является папкой"; break;
    case ENOSPC: text = "нет места на диске"; break;
    case EFBIG: text = "файл слишком велик"; break;
    case EROFS: text = "файловая система только для чтения"; break;
    case EDQUOT: text = "превышена квота диска"; break;
    case ENAMETOOLONG: text = "слишком длинное имя"; break;
    case ENOMEM: text = "недостаточно памяти"; break;
    case EBADMSG: text = "файл повреждён"; break;  // a file of ours that does not read back
    default: return Utf8ToCp1251("ошибка ввода-вывода (код ") + std::to_string(errorNumber) + ")";
  }
  return Utf8ToCp1251(text);
}

std::string PathForMessage(const std::string& path) {
  return TryUtf8ToCp1251(path).value_or(path);
}

std::string FileFailure(const char* actionUtf8, const std::string& path, int errorNumber) {
  return Utf8ToCp1251("Не удалось ") + Utf8ToCp1251(actionUtf8) + Utf8ToCp1251(" файл «") +
         PathForMessage(path) + Utf8ToCp1251("»: ") + FileErrorText(errorNumber);
}

int ReadFileBytes(const std::string& path, std::string& bytes) {
  bytes.clear();
  // Opened without waiting, so that a named pipe nobody writes to reads as empty instead of
  // blocking; devices (/dev/zero never ends) are refused.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno;
  struct stat info {};
  int error = 0;
  if (::fstat(fd, &info) != 0) {
    error = errno;
  } else if (S_ISDIR(info.st_mode)) {
    error = EISDIR;
  } else if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) {
    error = ENODEV;
  } else if (const int flags = ::fcntl(fd, F_GETFL); flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    error = errno;
  } else {
    if (S_ISREG(info.st_mode)) bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[1 << 16];
    for (;;) {
      const ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got > 0) {
        bytes.append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0) {
        break;
      } else if (errno != EINTR) {
        error = errno;
        break;
      }
    }
  }
  ::close(fd);
  if (error != 0) bytes.clear();
  return error;
}

}  // namespace kaldo

namespace kaldo {

int WriteFileWhole(const std::string& path, std::string_view bytes) {
  std::error_code ignored;
  const std::filesystem::path resolved = std::filesystem::is_symlink(path, ignored)
                                             ? std::filesystem::weakly_canonical(path, ignored)
                                             : std::filesystem::path(path);
  const std::string target = resolved.empty() ? path : resolved.string();
  const std::string temporary = TemporaryPath(target);
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  struct stat old {};
  if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    ::fchmod(fd, old.st_mode & 07777);
  }
  int failure = WriteAll(fd, bytes);
  if (failure == 0 && ::fsync(fd) != 0) failure = errno;
  if (failure != 0) {
    CloseQuietly(fd);
    ::unlink(temporary.c_str());
    return failure;
  }
  if (::close(fd) != 0 || ::rename(temporary.c_str(), target.c_str()) != 0) {
    failure = errno;
    ::unlink(temporary.c_str());
    return failure;
  }
  return 0;
}

}  // namespace kaldo
