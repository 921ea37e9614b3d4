/*
 * Turns the CSV keys of a run's measures into Russian words for the windows. Two constant tables
 * hold the texts: one follows the element columns and is read by position for a header with its
 * hint, the other is searched by key for the measures of the run as a whole. MeasureCaption draws
 * on both: it tries the run's keys, then splits a dotted name into element and measure, and falls
 * back to the name itself.
 */
#include "app/MeasureCaptions.h"

#include <array>

#include "simulation/MeasuresFiles.h"

namespace kaldo {

namespace {

// ElementColumnText reads these by index and MeasureCaption by key, so an entry out of place would
// put a wrong header over a column while the lookup by key still worked.
struct Words {
  std::string_view key;
  const char* caption;
  const char* hint;
};

// In the order of ElementColumns().
constexpr std::array<Words, 15> kElementWords = {{
    {"element", "Элемент", "Имя элемента"},
    {"kind", "Вид", "Вид элемента"},
    {"arrivals", "Пришло", "Фишки, поставленные на позицию переходом или созданные на ней"},
    {"departures", "Ушло", "Фишки, ушедшие с позиции через переход"},
    {"removals", "Удалено", "Фишки, удалённые, пока стояли на позиции (в том числе перед стоком)"},
    {"present_end", "Фишек\nв конце", "Фишки на позиции в конце последнего завершённого такта"},
    {"present_mean", "Фишек\nв среднем", "Среднее по концам тактов 1 … T число фишек на позиции"},
    {"present_max", "Фишек\nнаибольшее", "Наибольшее число фишек на позиции в конце такта"},
    {"stay_mean", "Пребывание,\nсреднее", "Среднее число тактов, которое фишка стояла на позиции (по ушедшим и удалённым)"},
    {"stay_max", "Пребывание,\nнаибольшее", "Наибольшее число тактов, которое фишка стояла на позиции"},
    {"queue_end", "Очередь\nв конце", "Счётчик очереди в конце последнего завершённого такта"},
    {"queue_mean", "Очередь\nв среднем", "Среднее по концам тактов 1 … T значение счётчика очереди"},
    {"queue_max", "Очередь\nнаибольшая", "Наибольшее значение счётчика очереди в конце такта"},
    {"passages", "Прохождений", "Фишки, вышедшие из перехода на выход или из сети через сток"},
    {"throughput", "Пропускная\nспособность", "Прохождения за такт: прохождения, делённые на число тактов"},
}};

struct RunWords {
  std::string_view key;
  const char* caption;
};

// The run's own measures (RunColumns() from "created" on).
constexpr RunWords kRunWords[] = {
    {"created", "Фишек создано"},
    {"removed", "Фишек удалено"},
    {"alive", "Фишек в сети в конце"},
    {"in_net_mean", "Фишек в сети в среднем"},
    {"in_net_max", "Фишек в сети, наибольшее"},
    {"sojourn_count", "Фишек покинуло сеть"},
    {"sojourn_mean", "Пребывание в сети, среднее"},
    {"sojourn_stddev", "Пребывание в сети, стандартное отклонение"},
    {"sojourn_min", "Пребывание в сети, наименьшее"},
    {"sojourn_max", "Пребывание в сети, наибольшее"},
};

// The length goes along because a string_view cut out of a longer name has no terminating zero at
// its end.
QString Utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

MeasureText ElementColumnText(std::size_t column) {
  // An index of 15 or more gives two empty strings.
  if (column >= kElementWords.size()) return {};
  return {QString::fromUtf8(kElementWords[column].caption), QString::fromUtf8(kElementWords[column].hint)};
}

QString MeasureCaption(std::string_view column) {
  for (const RunWords& words : kRunWords)
    if (words.key == column) return QString::fromUtf8(words.caption);
  // The last dot separates the measure, so an element name may hold dots itself: "A.B.queue_mean"
  // splits into "A.B" and "queue_mean".
  const std::size_t dot = column.rfind('.');
  if (dot != std::string_view::npos && dot > 0) {
    const std::string_view key = column.substr(dot + 1);
    // Entries 0 and 1, the element's name and kind, are no measures and are passed over:
    // "OVAL1.kind" comes back unchanged.
    for (std::size_t c = 2; c < kElementWords.size(); ++c) {
      if (kElementWords[c].key != key) continue;
      QString caption = QString::fromUtf8(kElementWords[c].caption).replace(QLatin1Char('\n'), QLatin1Char(' '));
      // Relies on every caption in the table having at least one character.
      caption[0] = caption[0].toLower();
      return Utf8(column.substr(0, dot)) + QStringLiteral(": ") + caption;
    }
  }
  return Utf8(column);
}

}  // namespace kaldo
