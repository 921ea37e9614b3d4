#pragma once
// Reading a whole input file. Only regular files are read (a symbolic link to one is followed):
// a named pipe may never end or never start, a device may never end, so both are refused
// before anything is read, and no reader takes more than its size limit whatever the source.
#include <cstddef>
#include <string>

namespace kaldo {

// The size limit of a reader that names none.
inline constexpr std::size_t kLargestFileRead = std::size_t{1} << 30;  // 1 GiB

// Reads the whole file into `bytes`. Returns 0, or the errno value or FileProblem of the
// failure (a folder EISDIR, a character device ENODEV, a pipe kProblemNamedPipe, a file longer
// than `limit` kProblemOverSizeLimit). `bytes` is empty after a failure. Never throws.
int ReadFileBytes(const std::string& path, std::string& bytes, std::size_t limit = kLargestFileRead);

// "Не удалось прочитать файл «path»: reason", naming the limit when the file is longer.
std::string ReadFailure(const std::string& path, int error, std::size_t limit);

}  // namespace kaldo
