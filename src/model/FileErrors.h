#pragma once
// Russian texts for file system failures, in Windows-1251 like every core message.
#include <string>
#include <string_view>

namespace kaldo {

// What went wrong, from an errno value ("файл не найден", "нет доступа", ...).
std::string FileErrorText(int errorNumber);
// A file path (UTF-8 on Linux) as it goes into a Windows-1251 message.
std::string PathForMessage(const std::string& path);
// "Не удалось <action> файл «<path>»: <reason>".
std::string FileFailure(const char* actionUtf8, const std::string& path, int errorNumber);

// Reads the whole file into `bytes`. Returns 0, or the errno value of the failure (a folder gives
// EISDIR, a device ENODEV). Never throws.
int ReadFileBytes(const std::string& path, std::string& bytes);

// Writes `bytes` to a temporary file in the target's folder and renames it over the target only
// when everything was written, so a failure leaves the old file as it was. A link is followed
// (it keeps pointing at the file) and the replaced file's permissions are kept. Returns 0 or
// the errno value of the failure.
int WriteFileWhole(const std::string& path, std::string_view bytes);

}  // namespace kaldo
