#include "simulation/StatisticsLog.h"

#include "model/DataFolder.h"
#include "model/FileErrors.h"
#include "model/TextEncoding.h"

namespace kaldo {

namespace {

std::string Cp(std::string_view utf8) { return Utf8ToCp1251(utf8); }

}  // namespace

std::vector<std::string> StatRecord(const TSettings& settings, const TFishkaImage& token,
                                    const TimageS& element, int takt) {
  std::vector<std::string> lines;
  if (settings.Stat_Takt) lines.push_back(Cp("Такт: ") + std::to_string(takt) + "; ");
  if (settings.Stat_NameFish) lines.push_back(token.Name);
  if (settings.Stat_Atrib) {
    std::string line = Cp("Значения: ");
    for (int j = 0; j <= settings.KolAtribFishki; ++j) {
      line += ' ';
      if (j < static_cast<int>(token.Atrib.size())) line += token.Atrib[static_cast<std::size_t>(j)];
    }
    lines.push_back(line);
  }
  if (settings.Stat_Size) lines.push_back(Cp("Размер фишки: ") + token.SizeFishka);
  if (settings.Stat_NameCom) lines.push_back(Cp("Компонент: Имя ") + element.Name);
  if (settings.Stat_IndexCom)
    lines.push_back(Cp("Компонент: Индекс ") + std::to_string(element.IndexMain));
  if (settings.Stat_Kuda) lines.push_back(Cp("Компонент куда: ") + element.Name);
  if (settings.Stat_OtKuda) lines.push_back(Cp("Компонент от куда: ") + token.NamePosicii);
  if (settings.Stat_ParCom)
    lines.push_back(Cp("Параметр компонента: ") + std::to_string(element.Parametr));
  if (settings.Stat_KolFishekPos)
    lines.push_back(Cp("Через компонент: ") + element.Name + Cp("; прошло фишек:") +
                    std::to_string(element.KolFishek) + ";");
  if (settings.Stat_AdressCreateFishka)
    lines.push_back(Cp("Адресс выхода фишки: ") + token.AdressExit + ";");
  lines.emplace_back(kStatRecordEnd);
  return lines;
}

std::filesystem::path DefaultStatisticsPath(const std::string& modelName) {
  // The caption is Windows-1251 like every core text; file names on this system are UTF-8, so
  // a model named in Cyrillic logs into a file whose name reads as that name.
  return DataFilePath(Cp1251ToUtf8(modelName + std::string(kStatFileSuffix)));
}

StatisticsFile::StatisticsFile(std::filesystem::path path) : path_(std::move(path)) {
  out_.Open(path_.string(), Devices::WrittenInto);
}

void StatisticsFile::Append(const std::vector<std::string>& record) {
  for (const std::string& line : record) {
    out_.Write(line);
    out_.Write("\r\n");
  }
}

std::string StatisticsFile::Finish() {
  if (const int failure = out_.Commit(); failure != 0) {
    return Cp("Не удалось записать файл статистики «") + PathForMessage(path_.string()) + Cp("»: ") +
           FileErrorText(failure);
  }
  return "";
}

}  // namespace kaldo
