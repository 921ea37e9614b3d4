#pragma once
// TArrayStr: a list of names used from index 1. n names take n + 1 slots with slot 0 empty, so
// the highest index is n; an empty list has no slots at all (highest index -1).
#include <string>
#include <vector>

namespace kaldo {

class TArrayStr {
 public:
  TArrayStr() = default;

  // Appends a name at index High() + 1 (index 1 for the first one).
  void Add(std::string name) {
    if (slots_.empty()) slots_.emplace_back();
    slots_.push_back(std::move(name));
  }

  // Highest index: the number of names, or -1 for an empty list.
  int High() const { return static_cast<int>(slots_.size()) - 1; }
  // Number of slots: 0 for an empty list, otherwise names + 1.
  int Length() const { return static_cast<int>(slots_.size()); }
  // Number of names.
  int Count() const { return slots_.empty() ? 0 : static_cast<int>(slots_.size()) - 1; }
  bool Empty() const { return slots_.empty(); }

  // Slot i, 0 <= i <= High(); slot 0 is always "".
  const std::string& operator[](int i) const { return slots_[static_cast<std::size_t>(i)]; }

  // The names, index 1 to High(), for range-for loops.
  auto begin() const { return slots_.empty() ? slots_.end() : slots_.begin() + 1; }
  auto end() const { return slots_.end(); }

  bool operator==(const TArrayStr&) const = default;

 private:
  std::vector<std::string> slots_;
};

}  // namespace kaldo
