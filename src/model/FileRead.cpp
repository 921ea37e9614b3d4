#include "model/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

#include "model/FileErrors.h"
#include "model/TextEncoding.h"

namespace kaldo {

namespace {

// 0 for a regular file, otherwise why it is not read.
int KindProblem(const struct stat& info) {
  if (S_ISREG(info.st_mode)) return 0;
  if (S_ISDIR(info.st_mode)) return EISDIR;
  if (S_ISCHR(info.st_mode)) return ENODEV;
  if (S_ISBLK(info.st_mode)) return kProblemBlockDevice;
  if (S_ISFIFO(info.st_mode)) return kProblemNamedPipe;
  if (S_ISSOCK(info.st_mode)) return kProblemSocket;
  return ENODEV;
}

// Reads to the end or one byte past the limit, whichever comes first.
int ReadAll(int fd, std::string& bytes, std::size_t limit) {
  char buffer[1 << 16];
  for (;;) {
    const std::size_t room = limit - bytes.size() + 1;  // one byte more shows the file is too long
    const ssize_t got = ::read(fd, buffer, std::min(sizeof buffer, room));
    if (got > 0) {
      bytes.append(buffer, static_cast<std::size_t>(got));
      if (bytes.size() > limit) return kProblemOverSizeLimit;
    } else if (got == 0) {
      return 0;
    } else if (errno != EINTR) {
      return errno;
    }
  }
}

}  // namespace

int ReadFileBytes(const std::string& path, std::string& bytes, std::size_t limit) {
  bytes.clear();
  // Looked at before opening: opening a device or a pipe may itself wait or act.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return errno;
  if (const int problem = KindProblem(info); problem != 0) return problem;
  if (static_cast<std::size_t>(info.st_size) > limit) return kProblemOverSizeLimit;
  // Without waiting, should the name have become a pipe meanwhile.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return errno;
  int error = 0;
  try {
    if (::fstat(fd, &info) != 0) {
      error = errno;
    } else if (const int problem = KindProblem(info); problem != 0) {
      error = problem;
    } else {
      bytes.reserve(std::min(static_cast<std::size_t>(info.st_size), limit));
      error = ReadAll(fd, bytes, limit);
    }
  } catch (const std::bad_alloc&) {
    error = ENOMEM;
  }
  ::close(fd);
  if (error != 0) std::string().swap(bytes);
  return error;
}

std::string ReadFailure(const std::string& path, int error, std::size_t limit) {
  std::string text = FileFailure("прочитать", path, error);
  if (error == kProblemOverSizeLimit) text += Utf8ToCp1251(" (") + std::to_string(limit) + Utf8ToCp1251(" байт)");
  return text;
}

}  // namespace kaldo
