#pragma once
// A token's attribute values (Atrib), indexed from 0. Copies share one list until one of them
// writes a value: every token of a run starts with the same KolAtribFishki + 1 values "0", so a
// new token takes the run's list of zeros without making one of its own, and a copy of a token
// shares its values until either is written.
//
// Writes go through Set and Fill only (through the token layer's Writer, like every other write
// of a token's fields). A list is read by other threads only through copies of the token made
// under the layer's lock, so a list that no other copy holds is this token's own to change.
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kaldo {

class TokenAttributes {
 public:
  using Values = std::vector<std::string>;
  using const_iterator = Values::const_iterator;

  TokenAttributes() = default;
  TokenAttributes(std::size_t count, std::string_view value)
      : values_(std::make_shared<Values>(count, std::string(value))) {}
  TokenAttributes(Values values) : values_(std::make_shared<Values>(std::move(values))) {}
  TokenAttributes(std::initializer_list<std::string> values) : values_(std::make_shared<Values>(values)) {}

  std::size_t size() const { return values_ ? values_->size() : 0; }
  bool empty() const { return size() == 0; }
  // j < size().
  const std::string& operator[](std::size_t j) const { return (*values_)[j]; }
  const_iterator begin() const { return values_ ? values_->cbegin() : Empty().cbegin(); }
  const_iterator end() const { return values_ ? values_->cend() : Empty().cend(); }
  const Values& values() const { return values_ ? *values_ : Empty(); }

  // j < size(): the value j becomes `value`; other copies keep theirs.
  void Set(std::size_t j, std::string_view value) { Own()[j] = value; }
  // Every value becomes `value`.
  void Fill(std::string_view value) {
    if (empty()) return;
    for (std::string& v : Own()) v = value;
  }

  friend bool operator==(const TokenAttributes& a, const TokenAttributes& b) {
    return a.values_ == b.values_ || a.values() == b.values();
  }
  friend bool operator==(const TokenAttributes& a, const Values& b) { return a.values() == b; }

 private:
  static const Values& Empty() {
    static const Values empty;
    return empty;
  }
  Values& Own() {
    if (values_.use_count() > 1) values_ = std::make_shared<Values>(*values_);
    return *values_;
  }

  std::shared_ptr<Values> values_;  // null: no values
};

}  // namespace kaldo
