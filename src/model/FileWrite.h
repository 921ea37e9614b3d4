#pragma once
// Writing files so that nothing is lost or clobbered. The one target rule of every writer:
//  - a missing file is created;
//  - a regular file, or a symbolic link to one (the link is followed and kept), is replaced only
//    whole: the bytes go to a temporary file beside it, are synced, and the temporary is renamed
//    over it; a file without write permission is not replaced;
//  - anything else under the name (a folder, a named pipe, a socket, a device, a link to nothing,
//    a loop of links) is never replaced or renamed over;
//  - only where a user names an output explicitly on the command line is a character device
//    (/dev/null, a terminal) or one of the process's own standard streams (/dev/stdout, also when
//    it is a pipe or a file) written into directly instead (Devices::WrittenInto).
// Functions return 0 or the errno value / FileProblem of the failure (FileErrors.h) and never
// throw.
#include <cstddef>
#include <string>
#include <string_view>

namespace kaldo {

enum class Devices { Refused, WrittenInto };

struct WriteTarget {
  int problem = 0;      // 0, or why nothing may be written there
  std::string path;     // the file a rename replaces: the name itself, or where its link leads
  bool exists = false;  // a regular file stands there
  bool device = false;  // a character device, opened and written into
  int streamFd = -1;    // one of the process's standard streams, written into
};

// The target rule, applied before anything is written.
WriteTarget CheckWriteTarget(const std::string& path, Devices devices);

// Writes `bytes` as the whole new content of `path` under the target rule. After a failure the
// old file is as it was and no temporary is left behind.
int WriteFileWhole(const std::string& path, std::string_view bytes, Devices devices = Devices::Refused);

// A file written piece by piece (a trace, a statistics log): into a temporary beside the target,
// moved into place by Commit, so the target changes once and only whole; a device or standard
// stream allowed by Devices::WrittenInto is written into as the pieces come. Memory stays
// bounded by the buffer whatever is written.
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();  // an output not committed is discarded
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Checks the target and opens the temporary beside it (or the device). 0 or the failure.
  int Open(const std::string& path, Devices devices);
  bool IsOpen() const { return fd_ >= 0; }
  // Buffered. After a failure further writes do nothing; Failure() keeps the first one.
  void Write(std::string_view bytes);
  int Failure() const { return failure_; }
  // Writes out the buffer, syncs the temporary and renames it over the target (the target rule
  // is checked again first). 0 or the failure; after a failure the target is as it was.
  int Commit();
  // Removes the temporary; the target stays as it was.
  void Discard();

 private:
  int Flush();
  void Close();

  std::string requested_;  // the path as named
  std::string target_;     // the file the rename replaces
  std::string temporary_;  // "" when writing into a device or stream
  int fd_ = -1;
  bool ownsFd_ = false;
  std::string buffer_;
  int failure_ = 0;
};

// Temporary files of this program are named ".kaldo-<H>-<pid>-<serial>" + a suffix in the
// folder of the file they stand for, H being 16 hexadecimal digits of a hash of that file's
// name; so they can be told from any other file and matched to their file without holding its
// (possibly long) name.
std::string TemporaryPrefix(std::string_view fileName);  // ".kaldo-<H>-"
// The hash of those names: 16 hexadecimal digits (64-bit FNV-1a), for any bytes.
std::string TextHash(std::string_view bytes);
// A new temporary name for `fileName`: its prefix + pid + "-" + serial (unique in this process).
std::string NewTemporaryName(std::string_view fileName);
// The process that made a temporary named `name` with that prefix; 0 when it is none of ours.
long TemporaryOwner(std::string_view name, std::string_view prefix);
// Removes the regular files of `folder` that are temporaries standing for `fileName` and whose
// process no longer runs (left by a kill); no other file is touched. Returns how many.
int RemoveStaleTemporaries(const std::string& folder, std::string_view fileName);

// Creates `path` (it must not exist yet), writes `bytes` and syncs them; the permissions are
// those of `permissionsOf` when a file stands there. 0 or the failure; after a failure nothing
// is left under `path`.
int WriteNewFileSynced(const std::string& path, std::string_view bytes, const std::string& permissionsOf);

// Makes the renames inside a folder durable. 0 or the failure.
int SyncFolder(const std::string& folder);
// The folder part of a path ("." when it has none).
std::string FolderOf(const std::string& path);

}  // namespace kaldo
