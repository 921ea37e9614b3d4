/*
 * Replaces files whole by way of a temporary. OutputFile::Open applies the target rule and picks a
 * standard stream, a device or a temporary beside the target; Write collects pieces in a buffer;
 * Commit flushes, syncs, closes, checks the rule again and renames. The first failure stays in
 * failure_ and turns the later steps into no-ops, and Discard clears up whatever was not
 * committed. Temporary names carry the process number, by which a later successful Commit for the
 * same file finds leftovers of processes that have ended.
 */
#include "model/FileWrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "model/FileErrors.h"

namespace kaldo {

namespace {

constexpr std::size_t kOutputBuffer = std::size_t{1} << 16;
constexpr std::string_view kTemporaryStart = ".kaldo-";

// 0 or the errno value of the failure.
int WriteAll(int fd, std::string_view bytes) {
  // A write may take only part of the bytes, so the loop goes on with the rest; an interrupted
  // call has written nothing and is repeated.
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

// Why something that is not a regular file is not written.
int NotAFileProblem(const struct stat& info) {
  if (S_ISDIR(info.st_mode)) return EISDIR;
  if (S_ISFIFO(info.st_mode)) return kProblemNamedPipe;
  if (S_ISSOCK(info.st_mode)) return kProblemSocket;
  if (S_ISBLK(info.st_mode)) return kProblemBlockDevice;
  return ENODEV;
}

// Standard output or standard error when `info` is the file, pipe or terminal behind it.
int StandardStreamOf(const struct stat& info) {
  for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
    struct stat stream {};
    // Device and inode together identify the object behind a name, whatever path led to it.
    if (::fstat(fd, &stream) == 0 && stream.st_dev == info.st_dev && stream.st_ino == info.st_ino) return fd;
  }
  return -1;
}

std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // Cutting "/a" at its slash would leave an empty name, which opendir and open reject.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

WriteTarget CheckWriteTarget(const std::string& path, Devices devices) {
  WriteTarget target;
  target.path = path;
  if (path.empty()) {
    target.problem = ENOENT;
    return target;
  }
  struct stat info {};
  // lstat sees the link itself, which tells a missing name (may be created) from a link to nothing
  // (refused).
  if (::lstat(path.c_str(), &info) != 0) {
    // Missing: created (a missing folder shows when it is). Anything else (a loop among the
    // folders of the path) is the reason.
    if (errno != ENOENT) target.problem = errno;
    return target;
  }
  const bool link = S_ISLNK(info.st_mode);
  // For a link, stat refills info, so the checks below judge what it leads to.
  if (link && ::stat(path.c_str(), &info) != 0) {
    target.problem = errno == ENOENT ? kProblemDanglingLink : errno;
    return target;
  }
  // Before the link is resolved: /dev/stdout of a pipe leads to no path.
  if (devices == Devices::WrittenInto) {
    if (const int fd = StandardStreamOf(info); fd >= 0) {
      target.streamFd = fd;
      return target;
    }
  }
  if (link) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
      target.problem = errno;
      return target;
    }
    // The rename must replace the file at the end of the link; renaming over the name itself would
    // replace the link.
    target.path = resolved;
    std::free(resolved);
  }
  if (S_ISREG(info.st_mode)) {
    target.exists = true;
    // Checked by the mode bits as well: permissions do not stop root, but a file the user made
    // read-only is not to be replaced by anyone's save.
    if ((info.st_mode & 0222) == 0 || (::access(target.path.c_str(), W_OK) != 0 && errno == EACCES)) {
      target.problem = kProblemWriteProtected;
    }
    return target;
  }
  if (S_ISCHR(info.st_mode) && devices == Devices::WrittenInto) {
    target.device = true;
    return target;
  }
  target.problem = NotAFileProblem(info);
  return target;
}

int WriteFileWhole(const std::string& path, std::string_view bytes, Devices devices) {
  OutputFile out;
  if (const int failure = out.Open(path, devices); failure != 0) return failure;
  // Write returns nothing; a failure in it is kept and comes back from Commit.
  out.Write(bytes);
  return out.Commit();
}

OutputFile::~OutputFile() { Discard(); }

int OutputFile::Open(const std::string& path, Devices devices) {
  // Drops what an earlier Open left uncommitted, so the object can be used again.
  Discard();
  failure_ = 0;
  requested_ = path;
  const WriteTarget target = CheckWriteTarget(path, devices);
  target_ = target.path;
  if (target.problem != 0) return failure_ = target.problem;
  if (target.streamFd >= 0) {
    fd_ = target.streamFd;
    // The stream belongs to the process; closing it here would end its output for everyone else.
    ownsFd_ = false;
    return 0;
  }
  if (target.device) {
    fd_ = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    ownsFd_ = true;
    return fd_ < 0 ? (failure_ = errno) : 0;
  }
  // It lies in the target's own folder because rename cannot move a file to another file system.
  temporary_ = FolderOf(target_) + "/" + NewTemporaryName(FileNameOf(target_));
  fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    failure_ = errno;
    // Nothing was created, so Discard must not unlink a file of that name made by someone else.
    temporary_.clear();
    return failure_;
  }
  ownsFd_ = true;
  struct stat old {};
  // The rename brings in a new inode, so the old file's mode is carried over; fchmod, unlike the
  // 0666 above, is not narrowed by the umask.
  if (target.exists && ::stat(target_.c_str(), &old) == 0) ::fchmod(fd_, old.st_mode & 07777);
  return 0;
}

void OutputFile::Write(std::string_view bytes) {
  if (fd_ < 0 || failure_ != 0) return;
  try {
    // With 60000 bytes buffered, a piece of 10000 passes 65536: the 60000 go out first, then the
    // piece is buffered. A piece of 65536 or more is written directly, after the flush so that the
    // order holds.
    if (buffer_.size() + bytes.size() > kOutputBuffer) {
      if (Flush() != 0) return;
      if (bytes.size() >= kOutputBuffer) {
        failure_ = WriteAll(fd_, bytes);
        return;
      }
    }
    if (buffer_.capacity() < kOutputBuffer) buffer_.reserve(kOutputBuffer);
    buffer_.append(bytes);
  } catch (const std::bad_alloc&) {
    failure_ = ENOMEM;
  }
}

int OutputFile::Flush() {
  if (failure_ == 0 && !buffer_.empty()) failure_ = WriteAll(fd_, buffer_);
  // Emptied after a failure too, so the buffer cannot grow past its bound.
  buffer_.clear();
  return failure_;
}

int OutputFile::Commit() {
  // Commit without an open output, also a second one after a success, reports EBADF.
  if (fd_ < 0 && failure_ == 0) failure_ = EBADF;
  if (fd_ >= 0) Flush();
  // Synced before the rename, or a crash could leave the new name on content that never reached
  // the disk. Streams and devices have no temporary and skip this.
  if (failure_ == 0 && !temporary_.empty() && ::fsync(fd_) != 0) failure_ = errno;
  if (ownsFd_ && fd_ >= 0) {
    // Closing can still report a write error; it counts unless an earlier failure is already kept.
    if (::close(fd_) != 0 && failure_ == 0) failure_ = errno;
    fd_ = -1;
  }
  if (failure_ == 0 && !temporary_.empty()) {
    // What stands under the name now must still be a file the rule allows replacing.
    const WriteTarget now = CheckWriteTarget(requested_, Devices::Refused);
    if (now.problem != 0) {
      failure_ = now.problem;
    } else if (now.path != target_) {
      // The name now leads elsewhere, for instance because its link was changed while the pieces
      // were being written.
      failure_ = EBUSY;
    } else if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
      failure_ = errno;
    } else {
      // After the rename the temporary name is gone; clearing it keeps Discard from unlinking it.
      temporary_.clear();
      // The target is already replaced, so what these two calls return does not change the result.
      SyncFolder(FolderOf(target_));
      RemoveStaleTemporaries(FolderOf(target_), FileNameOf(target_));
    }
  }
  const int failure = failure_;
  Discard();
  failure_ = failure;
  return failure;
}

void OutputFile::Close() {
  if (ownsFd_ && fd_ >= 0) ::close(fd_);
  fd_ = -1;
  ownsFd_ = false;
}

// Can be called in any state and repeatedly: Close resets fd_, and an empty temporary_ skips the
// unlink. failure_ is left alone, and the swap gives back the buffer's memory, which clear would
// keep.
void OutputFile::Discard() {
  Close();
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  std::string().swap(buffer_);
}

std::string TextHash(std::string_view bytes) {
  // FNV-1a, 64 bits: short, stable across runs and builds.
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  // Shifts 60 down to 0 give 16 digits, highest first, with leading zeros kept.
  for (int shift = 60; shift >= 0; shift -= 4) text += kHex[(hash >> shift) & 0xF];
  return text;
}

std::string TemporaryPrefix(std::string_view fileName) {
  return std::string(kTemporaryStart) + TextHash(fileName) + "-";
}

std::string NewTemporaryName(std::string_view fileName) {
  static std::atomic<unsigned long> serial{0};
  // The process number separates processes, and the atomic serial separates threads and outputs
  // within one.
  return TemporaryPrefix(fileName) + std::to_string(::getpid()) + "-" + std::to_string(serial++);
}

long TemporaryOwner(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix)) return 0;
  name.remove_prefix(prefix.size());
  long pid = 0;
  std::size_t digits = 0;
  for (; digits < name.size() && name[digits] >= '0' && name[digits] <= '9'; ++digits) {
    if (pid > LONG_MAX / 10) return 0;
    pid = pid * 10 + (name[digits] - '0');
  }
  // Digits must be followed by '-': after the prefix, "123-0" gives 123, while "123" and "-0" give
  // 0.
  if (digits == 0 || digits == name.size() || name[digits] != '-') return 0;
  return pid;
}

// Signal 0 delivers nothing and only asks whether the process exists. Only ESRCH lets a file go:
// EPERM, for one, means a process of another user is running.
int RemoveStaleTemporaries(const std::string& folder, std::string_view fileName) {
  const std::string prefix = TemporaryPrefix(fileName);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return 0;
  int removed = 0;
  const long self = ::getpid();
  while (const dirent* entry = ::readdir(dir)) {
    const long owner = TemporaryOwner(entry->d_name, prefix);
    // This process may have another output open for the same file. Number 0 would address the
    // whole process group, and one above INT_MAX does not fit pid_t.
    if (owner <= 0 || owner == self || owner > INT_MAX) continue;
    // A process that still runs may be writing it right now.
    if (::kill(static_cast<pid_t>(owner), 0) == 0 || errno != ESRCH) continue;
    struct stat info {};
    // Links are not followed, so a symbolic link with a matching name is no regular file and
    // stays.
    if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
    if (::unlinkat(::dirfd(dir), entry->d_name, 0) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

int WriteNewFileSynced(const std::string& path, std::string_view bytes, const std::string& permissionsOf) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  // Leaves without unlinking: a file already under this name is not ours. Past this point O_EXCL
  // guarantees that this call created it.
  if (fd < 0) return errno;
  struct stat old {};
  if (::stat(permissionsOf.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);
  int failure = WriteAll(fd, bytes);
  if (failure == 0 && ::fsync(fd) != 0) failure = errno;
  if (::close(fd) != 0 && failure == 0) failure = errno;
  if (failure != 0) ::unlink(path.c_str());
  return failure;
}

int SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  // errno is taken before close, which could overwrite it.
  const int failure = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return failure;
}

}  // namespace kaldo
