#pragma once
// The queries through which every other layer reaches the net. Names are compared exactly
// (KindOf alone lowers one character); hidden objects are never found, listed or followed; an
// unset arc end is the name "" in every answer, and "" matches no element. Scan directions
// decide ties and are kept exactly: the net's indexes only make the scans cheaper.
//
// The queries only read: they may be called from the simulation thread while the GUI thread
// does not edit the net.
#include <string>
#include <string_view>

#include "model/ArrayStr.h"
#include "model/Net.h"
#include "model/TextHelpers.h"

namespace kaldo {

// Kind letters.
inline constexpr char kKindArc = 'a';
inline constexpr char kKindCircle = 'c';
inline constexpr char kKindKvad = 'k';
inline constexpr char kKindMark = 'm';
inline constexpr char kKindOval = 'o';
inline constexpr char kKindPerexod = 'p';
inline constexpr char kKindWorkArea = 'r';

// "-1": NextElement's answer when there is no next element.
inline constexpr std::string_view kNoElement = "-1";

// The kind letter of a name as one character, '\0' for none.
inline char KindLetter(std::string_view name) {
  if (name.empty()) return '\0';
  const char first = FoldLatin(name.front());
  switch (first) {
    case kKindArc:
    case kKindCircle:
    case kKindKvad:
    case kKindMark:
    case kKindOval:
    case kKindPerexod:
    case kKindWorkArea:
      return first;
    default:
      return '\0';
  }
}
// The kind letter as text: "a", "c", "k", "m", "o", "p", "r", or "".
std::string KindOf(std::string_view name);
// KindOf(a) == KindOf(b); two names without a kind letter count as the same kind.
bool SameKind(std::string_view a, std::string_view b);

// The visible element of that name (kind letter c, k, m, o or p), or null.
TimageS* FindElement(const Net& net, std::string_view name);
// The visible arc of that name (kind letter a), or null.
TLinia* FindArc(const Net& net, std::string_view name);

// First (earliest created) visible outgoing and incoming arc of the element; "" for none.
TNameArrowPos ArcsOf(const Net& net, std::string_view name);
// Head name of the element's first outgoing arc ("" when that arc's head is unset); "-1" when
// the element is not found or has no outgoing arc.
std::string NextElement(const Net& net, std::string_view name);
// Visible arcs leaving the element, earliest first: their heads' names or the arcs' names.
// An unset head gives "".
TArrayStr OutputsOf(const Net& net, std::string_view name, bool wantHeads);
// Visible arcs entering the element, latest first, without arcs from marking elements and
// resolution positions: their tails' names or the arcs' names. An unset tail gives "".
TArrayStr InputsOf(const Net& net, std::string_view name, bool wantTails);
// FindElement of the list's i-th name; null for an index outside 1 .. High().
TimageS* ElementAt(const Net& net, const TArrayStr& list, int i);
// Names of the visible arcs leaving or entering the element, latest first; an arc from the
// element to itself appears twice.
TArrayStr TouchingArcs(const Net& net, std::string_view name);

}  // namespace kaldo
