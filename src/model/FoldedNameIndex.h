#pragma once
// Positions of named things by name without regard to letter case (Latin letters only, the
// folding every case-insensitive name comparison here uses). Open addressing over a flat table
// of (hash, position) pairs: a look-up allocates nothing and touches the table and the named
// thing only, so tables of hundreds of thousands of names (a large model file) stay quick.
// The names themselves stay with their owner, which tells Find the name at a position.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "model/TextHelpers.h"

namespace kaldo {

class FoldedNameIndex {
 public:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // Room for `count` names without growing.
  void Reserve(std::size_t count) {
    std::size_t wanted = 16;
    while (wanted < 2 * count) wanted *= 2;  // at most half full
    if (wanted > slots_.size()) Grow(wanted);
  }
  void Clear() {
    slots_.clear();
    used_ = 0;
  }

  // The position stored for `name`, or kNone; `nameAt(position)` gives the owner's name there.
  template <class NameAt>
  std::size_t Find(std::string_view name, const NameAt& nameAt) const {
    if (slots_.empty()) return kNone;
    const std::uint32_t hash = Hash(name);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask; slots_[at].positionPlusOne != 0; at = (at + 1) & mask) {
      const Slot& slot = slots_[at];
      if (slot.hash == hash && SameNameAnyCase(nameAt(slot.positionPlusOne - 1), name)) return slot.positionPlusOne - 1;
    }
    return kNone;
  }

  // Adds a name that is not there yet.
  void Insert(std::string_view name, std::size_t position) {
    if (2 * (used_ + 1) > slots_.size()) Grow(std::max<std::size_t>(16, 2 * slots_.size()));
    const std::uint32_t hash = Hash(name);
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = hash & mask;
    while (slots_[at].positionPlusOne != 0) at = (at + 1) & mask;
    slots_[at] = Slot{hash, static_cast<std::uint32_t>(position + 1)};
    ++used_;
  }

 private:
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t positionPlusOne = 0;  // 0: empty
  };

  static std::uint32_t Hash(std::string_view name) {
    std::uint32_t hash = 2166136261u;  // FNV-1a over the folded bytes
    for (char c : name) {
      hash ^= static_cast<unsigned char>(FoldLatin(c));
      hash *= 16777619u;
    }
    return hash;
  }
  void Grow(std::size_t slotCount) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(slotCount, Slot{});
    const std::size_t mask = slotCount - 1;
    for (const Slot& slot : old) {
      if (slot.positionPlusOne == 0) continue;
      std::size_t at = slot.hash & mask;
      while (slots_[at].positionPlusOne != 0) at = (at + 1) & mask;
      slots_[at] = slot;
    }
  }

  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};

}  // namespace kaldo
