#pragma once
// What the run length dialog decides from the text of its field: which characters the field
// takes, how the text reads as a number, and whether OK starts a run.
#include <cstdint>
#include <string_view>

namespace kaldo {

// The dialog's warnings, exactly as the user sees them.
inline constexpr std::string_view kRunLengthErrorAtPosition = "Error at position: ";
// A model in which no marking element was ever placed: the dialog refuses with this, and the
// run's own guard says it again should such a model reach it.
inline constexpr std::string_view kNotAktualParametr = "Not aktual parametr";
inline constexpr std::string_view kRunLengthNotPositive = "Time not aktual";

inline constexpr char32_t kBackspaceChar = 8;

// A typed character the field keeps: a digit or Backspace. Everything else is discarded.
bool AcceptsRunLengthChar(char32_t typed);

// The field's text read as a 32-bit signed integer: leading blanks and one sign are allowed,
// then decimal digits up to the end. On failure errorPosition is the 1-based position of the
// first character that cannot be part of the number (one past the end when the text stops
// before any digit; 1 for an empty text).
struct RunLengthNumber {
  bool valid = false;
  std::int32_t value = 0;
  int errorPosition = 0;
};
RunLengthNumber ReadRunLength(std::string_view text);

// What OK does with the field's text.
enum class RunLengthVerdict {
  BadNumber,    // warn "Error at position: " + position; RunLength 0; the dialog stays open
  NoMarks,      // warn "Not aktual parametr"; the dialog closes; no run
  Start,        // RunLength := value; the run starts
  NotPositive,  // warn "Time not aktual"; focus back to the field; the dialog stays open
};
struct RunLengthDecision {
  RunLengthVerdict verdict = RunLengthVerdict::BadNumber;
  std::int32_t runLength = 0;  // the takts to run for Start, 0 otherwise
  int errorPosition = 0;       // for BadNumber
};
// kolMark: the model's counter of marking element names ever issued.
RunLengthDecision DecideRunLength(std::string_view text, int kolMark);

}  // namespace kaldo
