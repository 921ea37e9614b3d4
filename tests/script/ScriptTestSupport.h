#pragma once
// Small helpers shared by the script tests.
#include <memory>
#include <string>
#include <string_view>

#include "model/TextEncoding.h"
#include "script/Clock.h"
#include "script/UnitText.h"

namespace kaldo::test {

// Test texts are written in UTF-8; the passes work on Windows-1251.
inline std::string W(std::string_view utf8) { return Utf8ToCp1251(utf8); }

inline UnitText Ws(std::initializer_list<std::string_view> utf8Lines) {
  UnitText lines;
  for (auto line : utf8Lines) lines.push_back(W(line));
  return lines;
}

// Installs a fixed clock for the life of the object, then the system clock again.
class FixedClockScope {
 public:
  explicit FixedClockScope(std::int64_t start) : clock_(std::make_shared<FixedClock>(start)) {
    SetClock(clock_);
  }
  ~FixedClockScope() { SetClock(nullptr); }
  const FixedClock& Clock() const { return *clock_; }

 private:
  std::shared_ptr<FixedClock> clock_;
};

}  // namespace kaldo::test
