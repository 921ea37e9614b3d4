/*
 * Turns a net object into label/value rows for the inspector and takes the edited value column
 * back. The row builders fix the order of the rows, and the apply functions find their cells by
 * the kRow indexes alone, so the two must change together. FillGrid sits between them and the
 * display. ApplyElement and ApplyArc look the object up by name and write into it directly, while
 * ApplyWorkArea only returns the accepted sizes. A refused cell never stops the others: its
 * current value goes into putBack, with a warning only when an integer could not be read.
 */
#include "model/InspectorRules.h"

#include <cstdio>

#include "model/ColourTable.h"
#include "model/EditValue.h"
#include "model/ModelQueries.h"
#include "model/TextEncoding.h"

namespace kaldo {
namespace {

std::string Number(int value) { return std::to_string(value); }

GridRow Fixed(std::string label, std::string value) { return {std::move(label), std::move(value), "1"}; }
GridRow Editable(std::string label, std::string value) { return {std::move(label), std::move(value), "0"}; }

// Labels, each with its leading blank, as Windows-1251 text.
const std::string kLabelName = Utf8ToCp1251(" Имя");
const std::string kLabelWidth = Utf8ToCp1251(" Ширина");
const std::string kLabelHeight = Utf8ToCp1251(" Высота");
const std::string kLabelParametr = Utf8ToCp1251(" Параметр");
const std::string kLabelIndex = Utf8ToCp1251(" Индекс");
// ArcRows shows these same constants that IsColourRow compares with, so a changed label still
// matches.
constexpr std::string_view kLabelColor = " Color";
constexpr std::string_view kLabelSellectColor = " SellectColor";

// Points into the caller's vector, so the result lives no longer than `values`. Only the upper end
// is tested: `row` must not be negative.
const std::string* Cell(const std::vector<std::string>& values, int row) {
  return row < static_cast<int>(values.size()) ? &values[static_cast<std::size_t>(row)] : nullptr;
}

// The three cases of a non-negative integer row: not an integer (put back, warn), negative (put
// back silently), otherwise the new value.
std::optional<int> NonNegative(const std::vector<std::string>& values, int row, int current,
                               ApplyOutcome& outcome) {
  const std::string* cell = Cell(values, row);
  // A row the column does not reach is left alone, with nothing put back and no warning.
  if (cell == nullptr) return std::nullopt;
  const std::optional<int> value = InspectorInteger(*cell);
  if (!value) {
    outcome.putBack.emplace_back(row, Number(current));
    outcome.warnings.emplace_back(kIsNotInteger);
    return std::nullopt;
  }
  if (*value < 0) {
    outcome.putBack.emplace_back(row, Number(current));
    return std::nullopt;
  }
  return value;
}

// Unlike an integer row, a colour text that is not recognised is put back without a warning.
std::optional<Colour> ColourRow(const std::vector<std::string>& values, int row, Colour current,
                                ApplyOutcome& outcome) {
  const std::string* cell = Cell(values, row);
  if (cell == nullptr) return std::nullopt;
  if (const std::optional<Colour> colour = ColourOfIdent(*cell)) return colour;
  outcome.putBack.emplace_back(row, ColourText(current));
  return std::nullopt;
}

}  // namespace

TArrayGrid WorkAreaRows(const WorkAreaBounds& bounds) {
  return {Fixed(kLabelName, std::string(kWorkAreaName)), Editable(kLabelWidth, Number(bounds.width)),
          Editable(kLabelHeight, Number(bounds.height)), Editable(" X", Number(bounds.left)),
          Editable(" Y", Number(bounds.top))};
}

TArrayGrid ElementRows(const TimageS& element) {
  // Parametr and IndexMain must stay sixth and seventh, because ApplyElement reads them at
  // kRowParametr (5) and kRowIndex (6).
  return {Fixed(kLabelName, element.Name),          Fixed(kLabelWidth, Number(element.Width)),
          Fixed(kLabelHeight, Number(element.Height)), Fixed(" X", Number(element.Left)),
          Fixed(" Y", Number(element.Top)),          Editable(kLabelParametr, Number(element.Parametr)),
          Editable(kLabelIndex, Number(element.IndexMain))};
}

TArrayGrid ArcRows(const TLinia& arc) {
  // An arc end may be unset; its cell is then empty.
  auto endName = [](const TimageS* end) { return end != nullptr ? end->Name : std::string(); };
  return {Fixed(kLabelName, arc.Name),
          Fixed(" PosX_1", Number(arc.PosiciiX1)),
          Fixed(" PosY_1", Number(arc.PosiciiY1)),
          Fixed(" PosX_2", Number(arc.PosiciiX2)),
          Fixed(" PosY_2", Number(arc.PosiciiY2)),
          Fixed(" PositionName1", endName(arc.Posicii1)),
          Fixed(" PositionName2", endName(arc.Posicii2)),
          Editable(" Size", Number(arc.Size)),
          Editable(std::string(kLabelColor), ColourText(arc.Color)),
          Editable(std::string(kLabelSellectColor), ColourText(arc.SellectColor))};
}

TArrayGrid ElementEventRows(const TimageS& element) {
  return {Editable(std::string(kEventOnChange), element.ProcNameOnChange)};
}
TArrayGrid WorkAreaEventRows() { return {Editable(std::string(kEventCreate), "")}; }
TArrayGrid ArcEventRows() { return {Editable("", "")}; }

// The flags are summed wherever they stand, so the count describes the leading rows only if the
// builders put their fixed rows first. ArcRows gives seven fixed rows and then three editable
// ones, hence fixedRows is 7.
FilledGrid FillGrid(const TArrayGrid& rows) {
  FilledGrid grid;
  const int rowCount = static_cast<int>(rows.size());
  for (const GridRow& row : rows) {
    grid.cells.emplace_back(row.label, row.value);
    std::optional<int> flag = InspectorInteger(row.fixed);
    if (!flag || *flag > 1 || *flag < 0) flag = 0;
    // Stops the count one short of the number of rows. With three rows all flagged "1" it goes 1,
    // 2 and stays at 2; a single row is never fixed.
    if (grid.fixedRows + 1 < rowCount) grid.fixedRows += *flag;
  }
  return grid;
}

ColumnLayout FitColumns(int gridWidth, int textHeight) {
  ColumnLayout layout;
  // The two columns together leave 5 of the grid's width free: for 201 the label gets 100 - 5 = 95
  // and the value 201 - 95 - 5 = 101.
  layout.labelWidth = gridWidth / 2 - 5;  // C++ division rounds toward zero, as required
  layout.valueWidth = gridWidth - layout.labelWidth - 5;
  layout.rowHeight = textHeight + 5;
  return layout;
}

std::string ColourText(Colour colour) {
  if (const auto ident = IdentOfColour(colour)) return std::string(*ident);
  // Room for "$", eight digits and the closing zero. A colour 0x123456 without an identifier
  // becomes "$00123456".
  char text[12];
  std::snprintf(text, sizeof text, "$%08X", static_cast<unsigned>(colour));
  return text;
}

std::optional<int> InspectorInteger(std::string_view text) {
  // Because empty means no value here, a cleared integer cell is put back with a warning instead
  // of being taken as 0, and FillGrid reads an empty flag as "0".
  if (text.empty()) return std::nullopt;
  return EditValue(text);
}

// The five element kinds share one target, since ApplyElement works on the same fields for each of
// them.
ApplyTarget ApplyTargetOf(std::string_view name) {
  switch (KindLetter(name)) {
    case kKindCircle:
    case kKindKvad:
    case kKindMark:
    case kKindOval:
    case kKindPerexod: return ApplyTarget::Element;
    case kKindArc: return ApplyTarget::Arc;
    case kKindWorkArea: return ApplyTarget::WorkArea;
    default: return ApplyTarget::None;
  }
}

bool IsColourRow(std::string_view label) { return label == kLabelColor || label == kLabelSellectColor; }

std::string ProcedureListingText(std::string_view eventLabel) {
  return std::string(eventLabel) + std::string(kEventParameters);
}

ApplyOutcome ApplyElement(const Net& net, std::string_view name, const std::vector<std::string>& values,
                          const std::optional<std::string>& eventValue) {
  ApplyOutcome outcome;
  if (name.empty()) return outcome;
  TimageS* element = FindElement(net, name);
  if (element == nullptr) return outcome;
  // An event value lets a short column through; NonNegative then skips the rows that are missing.
  // Six values reach Parametr but not IndexMain.
  if (values.size() < 6 && !eventValue) return outcome;
  if (const auto parametr = NonNegative(values, kRowParametr, element->Parametr, outcome))
    element->Parametr = *parametr;
  // Applied even when Parametr was refused. An empty text clears the procedure name, whereas an
  // absent one keeps it.
  if (eventValue) element->ProcNameOnChange = *eventValue;
  if (const auto index = NonNegative(values, kRowIndex, element->IndexMain, outcome))
    element->IndexMain = *index;
  return outcome;
}

ApplyOutcome ApplyArc(const Net& net, std::string_view name, const std::vector<std::string>& values) {
  ApplyOutcome outcome;
  // Seven values end at row 6, so a column of just that length passes but changes nothing: size
  // and colours start at row 7.
  if (values.size() < 7) return outcome;
  TLinia* arc = FindArc(net, name);
  if (arc == nullptr) return outcome;
  if (const std::string* cell = Cell(values, kRowSize)) {
    const std::optional<int> size = InspectorInteger(*cell);
    // Only a text that is no integer warns. A size of 1 or 10 is put back silently, while 2 and 9
    // are still accepted.
    if (!size) {
      outcome.putBack.emplace_back(kRowSize, Number(arc->Size));
      outcome.warnings.emplace_back(kIsNotIntegerArc);
    } else if (*size < kMinArcSize || *size > kMaxArcSize) {
      outcome.putBack.emplace_back(kRowSize, Number(arc->Size));
    } else {
      arc->Size = *size;
    }
  }
  if (const auto colour = ColourRow(values, kRowColor, arc->Color, outcome)) arc->Color = *colour;
  if (const auto colour = ColourRow(values, kRowSellectColor, arc->SellectColor, outcome))
    arc->SellectColor = *colour;
  return outcome;
}

ApplyOutcome ApplyWorkArea(std::string_view name, const std::vector<std::string>& values,
                           const WorkAreaBounds& current) {
  ApplyOutcome outcome;
  if (name.empty() || values.size() < 3) return outcome;
  // An unset width or height means that the caller has nothing new to apply; `current` serves only
  // for the text put back.
  outcome.width = NonNegative(values, kRowWidth, current.width, outcome);
  outcome.height = NonNegative(values, kRowHeight, current.height, outcome);
  return outcome;
}

std::string FittedProcedureHeader(std::string_view header, int width,
                                  const std::function<int(std::string_view)>& widthOf) {
  // One byte in Windows-1251, like every other character there, so the cuts below cannot split a
  // character.
  constexpr std::string_view kEllipsis = "\x85";
  const std::size_t open = header.find('(');
  // Searching from the end keeps parentheses inside the parameter list part of the list.
  const std::size_t close = header.rfind(')');
  if (widthOf(header) <= width || open == std::string_view::npos || close == std::string_view::npos ||
      close < open)
    return std::string(header);
  const std::string_view name = header.substr(0, open + 1);
  const std::string_view parameters = header.substr(open + 1, close - open - 1);
  const std::string_view end = header.substr(close);
  std::string shown;
  // Drops one more character each turn, so the first text that fits keeps the most. The odd
  // character goes to the left: "abcdef" with 5 kept gives "abc", the ellipsis and "ef". The last
  // turn keeps none.
  for (std::size_t kept = parameters.size(); kept-- > 0;) {
    const std::size_t left = (kept + 1) / 2;
    const std::size_t right = kept - left;
    shown = std::string(name) + std::string(parameters.substr(0, left)) + std::string(kEllipsis) +
            std::string(parameters.substr(parameters.size() - right)) + std::string(end);
    if (widthOf(shown) <= width) return shown;
  }
  // `shown` is empty only for an empty list "()", where the loop never runs. Otherwise this is the
  // shortest form, returned although it is still too wide.
  return shown.empty() ? std::string(header) : shown;
}

}  // namespace kaldo
