#pragma once
// The statistics log of a run: one record of lines per FileWrite, chosen by the "Statistika"
// settings, Windows-1251 lines ended by CR LF. The records go to a temporary file beside the
// statistics file as they are made (memory stays bounded however long the run), and the file is
// moved into place when the run's view closes: it appears once per run, whole, replacing the
// last run's. A character device named as the statistics file (/dev/null) is written into.
#include <filesystem>
#include <string>
#include <vector>

#include "model/FileWrite.h"
#include "model/Net.h"
#include "model/Settings.h"
#include "simulation/TokenLayer.h"

namespace kaldo {

// The line that ends every record: 38 hyphen-minus characters.
inline constexpr std::string_view kStatRecordEnd = "--------------------------------------";
inline constexpr std::string_view kStatFileSuffix = "stat.txt";

// The lines a record can hold, in their order; the closing line of hyphens follows them.
enum class StatLine {
  Takt,            // Stat_Takt
  TokenName,       // Stat_NameFish
  Atrib,           // Stat_Atrib
  Size,            // Stat_Size
  ComponentName,   // Stat_NameCom
  ComponentIndex,  // Stat_IndexCom
  Kuda,            // Stat_Kuda
  OtKuda,          // Stat_OtKuda
  Parametr,        // Stat_ParCom
  PassedCount,     // Stat_KolFishekPos
  ExitAddress,     // Stat_AdressCreateFishka
};
inline constexpr int kStatLineCount = 11;

// The text around a line's value (UTF-8 here; the file holds it in Windows-1251). The token's
// name stands alone; the passed count holds the element's name, kPassedCountMiddle and the count.
struct StatLineText {
  std::string_view prefix;
  std::string_view suffix;
};
inline constexpr StatLineText kStatLineTexts[kStatLineCount] = {
    {"Такт: ", "; "},
    {"", ""},
    {"Значения: ", ""},
    {"Размер фишки: ", ""},
    {"Компонент: Имя ", ""},
    {"Компонент: Индекс ", ""},
    {"Компонент куда: ", ""},
    {"Компонент от куда: ", ""},
    {"Параметр компонента: ", ""},
    {"Через компонент: ", ";"},
    {"Адресс выхода фишки: ", ";"},
};
inline constexpr std::string_view kPassedCountMiddle = "; прошло фишек:";

// The lines of one record for `token` acted on by the procedure of `element`, in `takt`.
std::vector<std::string> StatRecord(const TSettings& settings, const TFishkaImage& token,
                                    const TimageS& element, int takt);

// The statistics file of a model: the data folder + model name (Windows-1251, the working
// area's caption) + "stat.txt", the name converted to UTF-8 for the file system.
std::filesystem::path DefaultStatisticsPath(const std::string& modelName);

class StatisticsFile {
 public:
  // Opens the temporary file beside `path` at once; a failure is reported by Finish.
  explicit StatisticsFile(std::filesystem::path path);
  // The record's lines, each ended by CR LF.
  void Append(const std::vector<std::string>& record);
  // Moves the file into place. Returns "" or the message (Windows-1251) naming the file and the
  // reason; the file of the last run then stays as it was.
  std::string Finish();

 private:
  std::filesystem::path path_;
  OutputFile out_;
};

}  // namespace kaldo
