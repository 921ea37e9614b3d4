/*
 * Reads standard input to its end into one string, enlarging it ahead of each read and cutting it
 * back to the bytes received.
 */
#include "cli/StandardInput.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kaldo::cli {

namespace {

constexpr std::size_t kBlock = std::size_t{1} << 16;

}  // namespace

int ReadStandardInput(std::string& bytes) {
  bytes.clear();
  // A regular file says its size: room for all of it at once.
  struct stat info {};
  if (::fstat(STDIN_FILENO, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
    bytes.reserve(static_cast<std::size_t>(info.st_size) + 1);
  std::size_t used = 0;
  while (true) {
    // Keeps at least one block free, so a read of 0 can only mean the end. With 70000 bytes used
    // of 100000, the string grows to at least 135536.
    if (bytes.size() < used + kBlock) bytes.resize(std::max(used + kBlock, bytes.capacity()));
    const ssize_t got = ::read(STDIN_FILENO, bytes.data() + used, bytes.size() - used);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      bytes.resize(used);
      return error;
    }
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  bytes.resize(used);
  return 0;
}

}  // namespace kaldo::cli
