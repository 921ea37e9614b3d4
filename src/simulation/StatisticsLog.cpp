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
  const auto line = [&](StatLine kind, const std::string& value) {
    const StatLineText& text = kStatLineTexts[static_cast<int>(kind)];
    lines.push_back(Cp(text.prefix) + value + Cp(text.suffix));
  };
  if (settings.Stat_Takt) line(StatLine::Takt, std::to_string(takt));
  if (settings.Stat_NameFish) line(StatLine::TokenName, token.Name);
  if (settings.Stat_Atrib) {
    std::string values;
    for (int j = 0; j <= settings.KolAtribFishki; ++j) {
      values += ' ';
      if (j < static_cast<int>(token.Atrib.size())) values += token.Atrib[static_cast<std::size_t>(j)];
    }
    line(StatLine::Atrib, values);
  }
  if (settings.Stat_Size) line(StatLine::Size, token.SizeFishka);
  if (settings.Stat_NameCom) line(StatLine::ComponentName, element.Name);
  if (settings.Stat_IndexCom) line(StatLine::ComponentIndex, std::to_string(element.IndexMain));
  if (settings.Stat_Kuda) line(StatLine::Kuda, element.Name);
  if (settings.Stat_OtKuda) line(StatLine::OtKuda, token.NamePosicii);
  if (settings.Stat_ParCom) line(StatLine::Parametr, std::to_string(element.Parametr));
  if (settings.Stat_KolFishekPos)
    line(StatLine::PassedCount, element.Name + Cp(kPassedCountMiddle) + std::to_string(element.KolFishek));
  if (settings.Stat_AdressCreateFishka) line(StatLine::ExitAddress, token.AdressExit);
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
