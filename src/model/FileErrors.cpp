#include "model/FileErrors.h"

#include <cerrno>

#include "model/TextEncoding.h"

namespace kaldo {

std::string FileErrorText(int errorNumber) {
  const char* text;
  switch (errorNumber) {
    case ENOENT: text = "файл или папка не найдены"; break;
    case EACCES:
    case EPERM: text = "нет доступа"; break;
    case EISDIR: text = "это папка, а не файл"; break;
    case ENOTDIR: text = "часть пути не является папкой"; break;
    case ENOSPC: text = "нет места на диске"; break;
    case EROFS: text = "файловая система только для чтения"; break;
    case EDQUOT: text = "превышена квота диска"; break;
    case ENAMETOOLONG: text = "слишком длинное имя"; break;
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

}  // namespace kaldo
