/*
 * Builds the short texts shown for net objects and draws element names on the surface. One table,
 * kKinds, ties a kind letter to its word and its Russian caption; KindCaption looks names up in it
 * and serves both the tooltip and the status line. Captions and labels are UTF-8 literals
 * converted on use, while values from the net are joined in as they are.
 */
#include "model/NetTexts.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "model/ModelQueries.h"
#include "model/TextEncoding.h"
#include "model/WorkAreaRules.h"

namespace kaldo {
namespace {

struct KindNames {
  char letter;
  std::string_view word;
  const char* caption;  // UTF-8
};
constexpr KindNames kKinds[] = {
    {kKindCircle, kCircle, "Простая позиция"}, {kKindKvad, kKvad, "Разрешающая позиция"},
    {kKindOval, kOval, "Позиция очереди"},     {kKindMark, kMark, "Маркировка"},
    {kKindPerexod, kPerexod, "Переход"},       {kKindArc, kArrow, "Стрелка, дуга"},
};

// Only the label is converted; the value must already be Windows-1251, or plain ASCII such as a
// number.
std::string Line(const char* labelUtf8, const std::string& value) { return Utf8ToCp1251(labelUtf8) + value; }

}  // namespace

// Arcs are in the table for their caption only, so their letter gives an empty view here, like an
// unknown one.
std::string_view KindWordOf(char kindLetter) {
  for (const KindNames& kind : kKinds)
    if (kind.letter == kindLetter && kind.letter != kKindArc) return kind.word;
  return {};
}

std::string KindCaption(std::string_view name) {
  const char letter = KindLetter(name);
  for (const KindNames& kind : kKinds)
    if (kind.letter == letter) return Utf8ToCp1251(kind.caption);
  return "";
}

std::string ElementTooltip(const TimageS& element) {
  std::string text = element.Hint;
  text += '\n' + KindCaption(element.Name);
  text += '\n' + Line("Параметр: ", std::to_string(element.Parametr));
  text += '\n' + Line("Индекс: ", std::to_string(element.IndexMain));
  text += '\n' + Line("Процедура: ", element.ProcNameOnChange.empty() ? Utf8ToCp1251("нет") : element.ProcNameOnChange);
  return text;
}

std::string PointerPlaceText(TPoint place) {
  return "X: " + std::to_string(place.x) + "  Y: " + std::to_string(place.y);
}

std::string ZoomText(int zoom) { return Utf8ToCp1251("Масштаб: ") + std::to_string(zoom) + " %"; }

std::string SelectionText(const Net& net, std::string_view inspectedName) {
  const std::size_t selected = SelectedElements(net).size();
  // With exactly one element selected the count is not shown, and the inspected name decides the
  // text.
  if (selected > 1) return Utf8ToCp1251("Выделено элементов: ") + std::to_string(selected);
  const bool shown = FindElement(net, inspectedName) != nullptr || FindArc(net, inspectedName) != nullptr;
  if (!shown) return "";
  return std::string(inspectedName) + " (" + KindCaption(inspectedName) + ")";
}

void DrawElementName(const TimageS& element, DrawingSurface& surface) {
  surface.SetPen(kNameColour, 1);
  // Taken in 64 bits: an element at the end of the coordinates' range has its name beyond it.
  const auto inRange = [](std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  };
  // Left 100 and Width 41 give a centre of 120, as the half is rounded down; Top 50 and Height 30
  // put the name at 82, the gap of 2 included.
  surface.TextCentred(inRange(std::int64_t{element.Left} + element.Width / 2),
                      inRange(std::int64_t{element.Top} + element.Height + kNameGap), element.Name);
}

}  // namespace kaldo
