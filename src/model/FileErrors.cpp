/*
 * Puts failure messages together in Windows-1251 from literals kept in UTF-8. Each piece is
 * converted before it is joined, so the two encodings do not mix within the text supplied here.
 */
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
    case ENODEV: text = "это устройство, а не файл"; break;
    case ENOTDIR: text = "часть пути не является папкой"; break;
    case ENOSPC: text = "нет места на диске"; break;
    case EFBIG: text = "файл слишком велик"; break;
    case EROFS: text = "файловая система только для чтения"; break;
    case EDQUOT: text = "превышена квота диска"; break;
    case ENAMETOOLONG: text = "слишком длинное имя"; break;
    case ENOMEM: text = "недостаточно памяти"; break;
    case ELOOP: text = "символические ссылки в пути образуют петлю"; break;
    case EIO: text = "ошибка ввода-вывода на устройстве"; break;
    case EBADMSG: text = "файл повреждён"; break;  // a file of ours that does not read back
    // The FileProblem values start at 100001, far above the errno values, so one switch can hold
    // both.
    case kProblemNamedPipe: text = "это именованный канал, а не файл"; break;
    case kProblemSocket: text = "это сокет, а не файл"; break;
    case kProblemBlockDevice: text = "это блочное устройство, а не файл"; break;
    case kProblemDanglingLink: text = "символическая ссылка ведёт к несуществующему файлу"; break;
    case kProblemWriteProtected: text = "файл защищён от записи"; break;
    case kProblemOverSizeLimit: text = "файл больше наибольшего размера, который читает программа"; break;
    // The digits and the bracket are ASCII, the same bytes in both encodings, and need no
    // conversion.
    default: return Utf8ToCp1251("ошибка ввода-вывода (код ") + std::to_string(errorNumber) + ")";
  }
  return Utf8ToCp1251(text);
}

std::string PathForMessage(const std::string& path) {
  // A path that cannot be converted goes in with its own bytes, so the message still names the
  // file.
  return TryUtf8ToCp1251(path).value_or(path);
}

std::string FileFailure(const char* actionUtf8, const std::string& path, int errorNumber) {
  // The action is an infinitive: "прочитать" with EACCES gives "Не удалось прочитать файл «…»: нет
  // доступа".
  return Utf8ToCp1251("Не удалось ") + Utf8ToCp1251(actionUtf8) + Utf8ToCp1251(" файл «") +
         PathForMessage(path) + Utf8ToCp1251("»: ") + FileErrorText(errorNumber);
}

}  // namespace kaldo
