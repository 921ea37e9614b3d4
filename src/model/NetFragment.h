#pragma once
// A piece of a net on the clipboard: some elements and the arcs among them, as a small text in
// the layout of the model file. It travels under a MIME type of its own, so that it can be
// pasted into another model of the same program (after New or Open) and is never taken for
// plain text.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Colour.h"
#include "model/Net.h"

namespace kaldo {

inline constexpr std::string_view kFragmentMimeType = "application/x-kaldo-net-fragment";
// The section that lists what the fragment holds.
inline constexpr const char* kSectionFragment = "FRAGMENT";
// Most elements, and most arcs, one fragment may hold.
inline constexpr int kMaxFragmentObjects = 100000;

struct FragmentElement {
  std::string name;  // the copied element's name; the arcs of the fragment refer to it
  int left = 0;      // on the surface (position plus scroll position)
  int top = 0;
  int parametr = 0;
  int indexMain = 0;
  std::string procName;
  bool markerOne = false;
  bool operator==(const FragmentElement&) const = default;
};

struct FragmentArc {
  std::string name;
  std::string tail;
  std::string head;
  int size = 2;
  Colour color = kColourBlack;
  Colour selectColor = kColourBlack;
  bool operator==(const FragmentArc&) const = default;
};

struct NetFragment {
  std::vector<FragmentElement> elements;
  std::vector<FragmentArc> arcs;
  bool Empty() const { return elements.empty(); }
  bool operator==(const NetFragment&) const = default;
};

// The visible ones of `elements` and every visible arc whose two ends are among them, in NetList
// order; positions on the surface for the scroll position `origin`.
NetFragment CopyFragment(const Net& net, const std::vector<TimageS*>& elements, TPoint origin);

// The fragment's text (Windows-1251, CR LF), sections and keys as in the model file.
std::string EncodeFragment(const NetFragment& fragment);

// Reads a fragment back. Bad input (not a fragment, too many objects, a name that is no element
// name or comes twice, a fragment larger than the working area) gives none and a message in
// `error` (Windows-1251). Arcs whose ends the fragment does not hold are left out.
std::optional<NetFragment> DecodeFragment(std::string_view bytes, std::string& error);

// The top-left corner of the fragment's elements on the surface.
TPoint FragmentCorner(const NetFragment& fragment);

}  // namespace kaldo
