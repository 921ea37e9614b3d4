#pragma once
// Russian texts for file system failures, in Windows-1251 like every core message. The reading
// and writing rules that report through them are in FileRead.h and FileWrite.h (included here,
// so that a writer or reader needs one include).
#include <string>
#include <string_view>

namespace kaldo {

// Reasons of our own rules, beyond the errno values; FileErrorText knows both.
enum FileProblem : int {
  kProblemNamedPipe = 100001,  // a FIFO where a file was expected
  kProblemSocket,
  kProblemBlockDevice,
  kProblemDanglingLink,    // a symbolic link to nothing
  kProblemWriteProtected,  // a file without write permission
  kProblemOverSizeLimit,   // larger than its reader accepts
};

// What went wrong, from an errno value or a FileProblem ("файл не найден", "нет доступа", ...).
std::string FileErrorText(int errorNumber);
// A file path (UTF-8 on Linux) as it goes into a Windows-1251 message.
std::string PathForMessage(const std::string& path);
// "Не удалось <action> файл «<path>»: <reason>".
std::string FileFailure(const char* actionUtf8, const std::string& path, int errorNumber);

}  // namespace kaldo

#include "model/FileRead.h"
#include "model/FileWrite.h"
