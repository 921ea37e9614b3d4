/*
 * Finds the interface and implementation lines of a unit text and puts procedure declarations and
 * empty skeletons after them. CreateEventProcedure is given a header and adds both declaration and
 * skeleton; CreateProcedureAtCaret takes a declaration already under the caret and adds the
 * skeleton only. Both build a second list and move it over the caller's. The two marker words
 * count wherever they stand in a line, so a comment that mentions one is taken for a marker too.
 */
#include "script/ScriptEditorRules.h"

#include <algorithm>

#include "model/TextEncoding.h"
#include "script/UnitText.h"

namespace kaldo {

namespace {

constexpr int kSeparatorTailDashes = 40;
constexpr int kSkeletonBlankLines = 4;

bool IsInterfaceLine(std::string_view line) { return ContainsNoCase(line, kInterfaceWord); }
bool IsImplementationLine(std::string_view line) { return ContainsNoCase(line, kImplementationWord); }

}  // namespace

std::string SeparatorLine(std::string_view header) {
  std::string line = "//";
  // A header of 4 characters gives 2 + 5 * 3 + 40 = 57 characters.
  for (std::size_t i = 0; i < header.size() + 1; ++i) line += "---";
  line.append(kSeparatorTailDashes, '-');
  return line;
}

UnitLineList ProcedureSkeleton(std::string_view header) {
  UnitLineList skeleton;
  skeleton.push_back(SeparatorLine(header));
  skeleton.emplace_back(header);
  skeleton.push_back("{" + std::string(23, ' '));
  for (int i = 0; i < kSkeletonBlankLines; ++i) skeleton.push_back(std::string(24, ' '));
  skeleton.push_back(std::string(6, ' ') + "};");
  skeleton.push_back(SeparatorLine(header));
  return skeleton;
}

int SetHeaderLine(UnitLineList& lines, std::string_view word, std::string_view text, int start) {
  for (int i = std::max(start, 0); i < static_cast<int>(lines.size()); ++i) {
    if (ContainsNoCase(lines[i], word)) {
      // The whole line is replaced, so whatever stood before or after the word is lost.
      lines[i] = std::string(word) + " " + std::string(text) + ";";
      return i;
    }
  }
  return 0;
}

bool AnyLineContains(const UnitLineList& lines, std::string_view text, int start) {
  for (int i = std::max(start, 0); i < static_cast<int>(lines.size()); ++i)
    if (ContainsNoCase(lines[i], text)) return true;
  return false;
}

bool CaretInInterface(const UnitLineList& lines, int caretLine) {
  int interfaceLine = -1;
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    if (IsInterfaceLine(lines[i])) interfaceLine = i;
    if (interfaceLine >= 0 && IsImplementationLine(lines[i]))
      return interfaceLine < caretLine && caretLine < i;
  }
  return false;
}

bool CreateEventProcedure(UnitLineList& lines, const std::string& header, std::string& procName,
                          std::string_view eventName) {
  if (!procName.empty()) return false;
  // A header found anywhere in the text is only linked to the element; the result is false because
  // no line changed.
  if (AnyLineContains(lines, header, 0)) {
    procName = header;
    return false;
  }

  // The declaration goes before the first empty line after the interface line (so declarations
  // keep their order); the skeleton right after the implementation line (newest first).
  enum class State { None, AfterInterface, AfterImplementation };
  State state = State::None;
  UnitLineList rebuilt;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // Tested before the current line is copied, so the skeleton lands between the implementation
    // line and this one.
    if (state == State::AfterImplementation) {
      UnitLineList skeleton = ProcedureSkeleton(header);
      rebuilt.insert(rebuilt.end(), skeleton.begin(), skeleton.end());
      state = State::None;
    }
    // Lets an interface part without an empty line still receive the declaration, before its last
    // line.
    const bool nextIsImplementation = i + 1 < lines.size() && IsImplementationLine(lines[i + 1]);
    if (state == State::AfterInterface && (line.empty() || nextIsImplementation)) {
      rebuilt.push_back(header);
      state = State::None;
    }
    rebuilt.push_back(line);
    if (IsInterfaceLine(line))
      state = State::AfterInterface;
    else if (IsImplementationLine(line))
      state = State::AfterImplementation;
  }
  lines = std::move(rebuilt);

  // The name is linked only when the header mentions the event. An empty eventName is never found,
  // so procName then stays empty although the lines were rebuilt.
  if (ContainsNoCase(header, eventName)) procName = header;
  return true;
}

bool CreateProcedureAtCaret(UnitLineList& lines, int caretLine) {
  // Also the range check for the index below: a caret strictly between two existing lines is
  // itself a valid line.
  if (!CaretInInterface(lines, caretLine)) return false;
  const std::string declaration = lines[caretLine];  // indentation and trailing tabs included
  static const std::string implementationNote = Utf8ToCp1251("//Секция реализации");
  // A result of 0 cannot mean "no such line" here, since the caret test has already met an
  // implementation line.
  const int implementationLine = SetHeaderLine(lines, kImplementationWord, implementationNote, 0);
  // Searching from the implementation line keeps the declaration above it from counting as an
  // existing procedure. The result is true because the header line has just been rewritten.
  if (AnyLineContains(lines, declaration, implementationLine)) return true;

  UnitLineList rebuilt;
  const UnitLineList skeleton = ProcedureSkeleton(declaration);
  for (const std::string& line : lines) {
    rebuilt.push_back(line);
    if (IsImplementationLine(line)) rebuilt.insert(rebuilt.end(), skeleton.begin(), skeleton.end());
  }
  lines = std::move(rebuilt);
  return true;
}

}  // namespace kaldo
