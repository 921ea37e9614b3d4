#pragma once
// What a click on the animation view picks (a token over an element) and the details it shows of
// it, from a snapshot of the run. Texts are Windows-1251.
#include <cstddef>
#include <string>
#include <vector>

#include "model/Net.h"
#include "simulation/RunHistory.h"

namespace kaldo {

struct Pick {
  enum class Kind { Nothing, Token, Element };
  Kind kind = Kind::Nothing;
  int token = 0;            // the token's number
  std::size_t element = 0;  // index in RunHistory::Elements
  bool operator==(const Pick&) const = default;
};

// The object under `at` (content coordinates): the topmost visible token whose circle's square
// (`tokenSize` wide) holds the point, else an element on the net picture whose bounds hold it.
// Tokens stacked on one place are drawn one over another, the highest number on top: a click on
// the stack that `current` names picks the next lower token of it, and after the lowest the top
// one again, so that every token of a queue can be reached.
Pick PickAt(const TaktSnapshot& snapshot, const std::vector<RunElement>& elements, TPoint at, int tokenSize,
            const Pick& current);

// The place the picked object covers, for putting its details beside it; empty (zero size) when
// it is not in the snapshot.
struct PickBounds {
  int left = 0, top = 0, width = 0, height = 0;
};
PickBounds BoundsOf(const Pick& pick, const TaktSnapshot& snapshot, const std::vector<RunElement>& elements,
                    int tokenSize);

struct DetailRow {
  std::string label;
  std::string value;
  bool operator==(const DetailRow&) const = default;
};

// The title and rows of the details of the picked object as the snapshot has it: a token's
// number, NamePosicii, Zadergka, SumZader, Znashenie, TaktProc, SizeFishka, AdressExit and
// attributes; an element's KolFishek, Tag, TaktProc, Parametr, IndexMain and the tokens standing
// on it. A token the snapshot does not hold (removed, or not yet made) has a title only.
struct Details {
  std::string title;
  std::vector<DetailRow> rows;
};
Details DetailsOf(const Pick& pick, const TaktSnapshot& snapshot, const std::vector<RunElement>& elements);

}  // namespace kaldo
