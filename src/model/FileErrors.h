#pragma once
// Russian texts for file system failures, in Windows-1251 like every core message.
#include <string>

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

}  // namespace kaldo
