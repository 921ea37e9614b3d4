#pragma once
// What the object inspector shows for each kind of object and how it writes edited values back.
// The inspector window fills its grids from these rows and applies the outcomes.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/ElementEvent.h"
#include "model/Net.h"

namespace kaldo {

// The working area's own name in the inspector (kind letter "r").
inline constexpr std::string_view kWorkAreaName = "RabForm";
// The label of the working area's one row of the Events grid.
inline constexpr std::string_view kEventCreate = " Create";

// Warnings of the apply rules.
inline constexpr std::string_view kIsNotInteger = "Is Not Integer";
inline constexpr std::string_view kIsNotIntegerArc = "Is Not Integer : ";

// Row indexes of the Properties grid.
inline constexpr int kRowName = 0;
inline constexpr int kRowWidth = 1;
inline constexpr int kRowHeight = 2;
inline constexpr int kRowParametr = 5;
inline constexpr int kRowIndex = 6;
inline constexpr int kRowSize = 7;
inline constexpr int kRowColor = 8;
inline constexpr int kRowSellectColor = 9;

// Smallest and largest arc size the inspector accepts.
inline constexpr int kMinArcSize = 2;
inline constexpr int kMaxArcSize = 9;

// One row of a grid as prepared before display: label, value and fixed flag ("1" fixed).
struct GridRow {
  std::string label;
  std::string value;
  std::string fixed;
  bool operator==(const GridRow&) const = default;
};
using TArrayGrid = std::vector<GridRow>;

// The content FillGrid gives a grid: its cells and how many leading rows are fixed.
struct FilledGrid {
  std::vector<std::pair<std::string, std::string>> cells;  // label, value per row
  int fixedRows = 0;
  bool operator==(const FilledGrid&) const = default;
};

struct WorkAreaBounds {
  int width = 0;
  int height = 0;
  int left = 0;
  int top = 0;
};

TArrayGrid WorkAreaRows(const WorkAreaBounds& bounds);
TArrayGrid ElementRows(const TimageS& element);
TArrayGrid ArcRows(const TLinia& arc);
// The Events grid for an element: "OnChange" and its procedure header.
TArrayGrid ElementEventRows(const TimageS& element);
// The Events grid for the working area (" Create") and for an arc (empty).
TArrayGrid WorkAreaEventRows();
TArrayGrid ArcEventRows();

// Leading rows flagged "1" become fixed, but at least one row always stays editable; a flag that
// is empty or no 0 or 1 counts as "0".
FilledGrid FillGrid(const TArrayGrid& rows);

struct ColumnLayout {
  int labelWidth = 0;
  int valueWidth = 0;
  int rowHeight = 0;
  bool operator==(const ColumnLayout&) const = default;
};
// Column widths for a grid of that width; row height from the height of the label text.
ColumnLayout FitColumns(int gridWidth, int textHeight);

// A procedure header as the Events grid shows it in a cell of `width` pixels, `widthOf` measuring
// a text (Windows-1251): the whole header when it fits; otherwise the middle of its parameter
// list gives way to an ellipsis ("\x85"), keeping as much of both ends of the list as fits, and
// the name before "(" and what follows ")" always whole. A header without a parameter list is
// shown whole (the cell cuts it).
std::string FittedProcedureHeader(std::string_view header, int width,
                                  const std::function<int(std::string_view)>& widthOf);

// A colour as the inspector shows it: its identifier, or "$" and eight hexadecimal digits.
std::string ColourText(Colour colour);

// The inspector's integers: optional leading blanks and sign, digits ("$" or "0x" for
// hexadecimal), nothing after, 32-bit signed; an empty text is none.
std::optional<int> InspectorInteger(std::string_view text);

// What applying the grids did: cells to put back (row, text) and warnings to show, in order.
struct ApplyOutcome {
  std::vector<std::pair<int, std::string>> putBack;
  std::vector<std::string> warnings;
  std::optional<int> width;   // working area only
  std::optional<int> height;
  bool operator==(const ApplyOutcome&) const = default;
};

// Which apply operation takes the object named in the name cell, by its kind letter.
enum class ApplyTarget { None, Element, Arc, WorkArea };
ApplyTarget ApplyTargetOf(std::string_view name);

// The two rows whose values are colour identifiers (" Color", " SellectColor").
bool IsColourRow(std::string_view label);

// What the procedure chooser lists declarations for: the label of the Events grid's row (for an
// element "OnChange") followed by the event parameter list.
std::string ProcedureListingText(std::string_view eventLabel);

// `values` is the value column of the Properties grid, `eventValue` the Events grid's value cell
// (none when the Events grid has no row).
ApplyOutcome ApplyElement(const Net& net, std::string_view name, const std::vector<std::string>& values,
                          const std::optional<std::string>& eventValue);
ApplyOutcome ApplyArc(const Net& net, std::string_view name, const std::vector<std::string>& values);
// Only the width and height are applied; the X and Y rows are not.
ApplyOutcome ApplyWorkArea(std::string_view name, const std::vector<std::string>& values,
                           const WorkAreaBounds& current);

}  // namespace kaldo
