#pragma once
// The script editor's rules over the unit text: rewriting header lines, the procedure skeletons
// and where the two skeleton generators put them. The editor window holds the lines and calls
// these; nothing here knows about widgets.
#include <string>
#include <string_view>
#include <vector>

#include "script/TextRules.h"

namespace kaldo {

using UnitLineList = std::vector<std::string>;

// "//", then "---" once per character of header plus one, then 40 dashes.
std::string SeparatorLine(std::string_view header);

// The nine lines of an empty procedure for header: separator, header, "{", four blank lines,
// "};", separator.
UnitLineList ProcedureSkeleton(std::string_view header);

// The first line from index start on that contains word (any case) becomes word + " " + text +
// ";"; returns its index. Without such a line nothing changes and the result is 0.
int SetHeaderLine(UnitLineList& lines, std::string_view word, std::string_view text, int start);

// Some line with index start or greater contains text (any case).
bool AnyLineContains(const UnitLineList& lines, std::string_view text, int start);

// The caret's line lies strictly between the interface line and the first implementation line
// after it.
bool CaretInInterface(const UnitLineList& lines, int caretLine);

// Gives an element its event procedure. procName is the element's ProcNameOnChange; eventName is
// the event the inspector shows ("OnChange"). Returns true when the lines were rebuilt.
bool CreateEventProcedure(UnitLineList& lines, const std::string& header, std::string& procName,
                          std::string_view eventName);

// Adds a skeleton for the declaration on the caret's line. Returns true when the lines changed
// (the implementation line is rewritten even when no skeleton follows).
bool CreateProcedureAtCaret(UnitLineList& lines, int caretLine);

}  // namespace kaldo
