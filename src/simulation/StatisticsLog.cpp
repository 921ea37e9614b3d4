/*
 * Turns one token, element and takt into the text lines of a log record, and writes such records
 * to a model's statistics file. StatRecord picks the lines by the settings and adds the closing
 * line of hyphens; StatisticsFile::Append puts the line ends on. Append reports no failure, so a
 * caller learns whether the log was written from Finish, called after the last record.
 */
#include "simulation/StatisticsLog.h"

#include "model/DataFolder.h"
#include "model/FileErrors.h"
#include "model/TextEncoding.h"

namespace kaldo {

namespace {

std::string Cp(std::string_view utf8) { return Utf8ToCp1251(utf8); }

// The texts around the lines' values in Windows-1251, converted once.
struct StatTextsCp {
  std::string prefix[kStatLineCount];
  std::string suffix[kStatLineCount];
  std::string passedCountMiddle;
};

const StatTextsCp& TextsCp() {
  // A function-local static is initialised once, on first use, and that initialisation is
  // thread-safe.
  static const StatTextsCp texts = [] {
    StatTextsCp t;
    for (int i = 0; i < kStatLineCount; ++i) {
      t.prefix[i] = Cp(kStatLineTexts[i].prefix);
      t.suffix[i] = Cp(kStatLineTexts[i].suffix);
    }
    t.passedCountMiddle = Cp(kPassedCountMiddle);
    return t;
  }();
  return texts;
}

}  // namespace

std::vector<std::string> StatRecord(const TSettings& settings, const TFishkaImage& token,
                                    const TimageS& element, int takt) {
  std::vector<std::string> lines;
  const StatTextsCp& texts = TextsCp();
  const auto line = [&](StatLine kind, std::string_view value) {
    // The enum value is the index into the text table, so StatLine and kStatLineTexts must keep
    // the same order.
    const int i = static_cast<int>(kind);
    std::string& text = lines.emplace_back();
    text.reserve(texts.prefix[i].size() + value.size() + texts.suffix[i].size());
    text += texts.prefix[i];
    text += value;
    text += texts.suffix[i];
  };
  if (settings.Stat_Takt) line(StatLine::Takt, std::to_string(takt));
  if (settings.Stat_NameFish) line(StatLine::TokenName, token.Name);
  if (settings.Stat_Atrib) {
    std::string values;
    // The bound is inclusive: a KolAtribFishki of 2 writes three places. A blank goes before every
    // place, and a missing attribute leaves its blank alone, so "5" and "7" give " 5 7 ".
    for (int j = 0; j <= settings.KolAtribFishki; ++j) {
      values += ' ';
      if (j < static_cast<int>(token.Atrib.size())) values += token.Atrib[static_cast<std::size_t>(j)];
    }
    line(StatLine::Atrib, values);
  }
  if (settings.Stat_Size) line(StatLine::Size, token.SizeFishka);
  if (settings.Stat_NameCom) line(StatLine::ComponentName, element.Name);
  if (settings.Stat_IndexCom) line(StatLine::ComponentIndex, std::to_string(element.IndexMain));
  // The same name as the ComponentName line, under another prefix; the place the token came from
  // is in the next line, taken from the token.
  if (settings.Stat_Kuda) line(StatLine::Kuda, element.Name);
  if (settings.Stat_OtKuda) line(StatLine::OtKuda, token.NamePosicii);
  if (settings.Stat_ParCom) line(StatLine::Parametr, std::to_string(element.Parametr));
  if (settings.Stat_KolFishekPos)
    line(StatLine::PassedCount, element.Name + texts.passedCountMiddle + std::to_string(element.KolFishek));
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
  // Uses path_, not the parameter, whose contents have already been moved away.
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
