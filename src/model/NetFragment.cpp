/*
 * Copies part of the net into a fragment, writes it as ini text and reads it back. A fragment
 * refers to its objects by name and holds no pointers, so it stays usable whatever happens to the
 * net later. EncodeFragment and DecodeFragment have to agree on section and key names. Decoding
 * refuses the whole fragment over a bad count, element name or extent, but merely skips an arc
 * whose ends it cannot find. FragmentCorner gives the point from which a paste measures its
 * offsets.
 */
#include "model/NetFragment.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <set>

#include "model/ColourTable.h"
#include "model/IniFile.h"
#include "model/ModelFileKeys.h"
#include "model/ModelQueries.h"
#include "model/TextEncoding.h"
#include "model/WorkAreaRules.h"

namespace kaldo {
namespace {

// The fragment counts its objects with the model file's own keys.
constexpr const char* kElementCount = kKeyElementCount;
constexpr const char* kArcCount = kKeyArrowCount;

std::string ElementKey(int i) { return "Element" + std::to_string(i); }
std::string ArcKey(int i) { return "Arc" + std::to_string(i); }

bool IsElementName(std::string_view name) {
  // Both conditions count: a known element kind and a plain identifier, since the name also serves
  // as a section name in the text.
  switch (KindLetter(name)) {
    case kKindCircle:
    case kKindKvad:
    case kKindMark:
    case kKindOval:
    case kKindPerexod: return IsIdentifier(name);
    default: return false;
  }
}

// The reasons are UTF-8 literals, while the message handed out is Windows-1251, so both parts are
// converted before they are joined.
std::string Refused(const char* reasonUtf8) {
  return Utf8ToCp1251("Фрагмент сети в буфере обмена не вставлен: ") + Utf8ToCp1251(reasonUtf8);
}

}  // namespace

NetFragment CopyFragment(const Net& net, const std::vector<TimageS*>& elements, TPoint origin) {
  NetFragment fragment;
  std::set<const TimageS*> chosen;
  // The set drops null, hidden and repeated entries, so each element is copied once.
  for (const TimageS* element : elements)
    if (element != nullptr && element->Visible) chosen.insert(element);
  // The walk follows the NetList and not the selection, so the fragment keeps the net's order
  // however the elements were picked.
  for (const NetObject& object : net.NetList()) {
    if (TimageS* const* element = std::get_if<TimageS*>(&object)) {
      if (!chosen.contains(*element)) continue;
      const TimageS& e = **element;
      fragment.elements.push_back(
          {e.Name, e.Left + origin.x, e.Top + origin.y, e.Parametr, e.IndexMain, e.ProcNameOnChange, e.MarkerOne});
    } else if (TLinia* const* arc = std::get_if<TLinia*>(&object)) {
      const TLinia& a = **arc;
      // An arc is copied just when both its ends are. The set holds no null, so this test also
      // rules out a missing end before the names are read below.
      if (!a.Visible || !chosen.contains(a.Posicii1) || !chosen.contains(a.Posicii2)) continue;
      fragment.arcs.push_back({a.Name, a.Posicii1->Name, a.Posicii2->Name, a.Size, a.Color, a.SellectColor});
    }
  }
  return fragment;
}

std::string EncodeFragment(const NetFragment& fragment) {
  IniFile file;
  file.WriteInteger(kSectionFragment, kElementCount, static_cast<int>(fragment.elements.size()));
  file.WriteInteger(kSectionFragment, kArcCount, static_cast<int>(fragment.arcs.size()));
  // The fragment section lists the names under keys counted from 1; the details of each object
  // follow in a section of its own name.
  for (std::size_t i = 0; i < fragment.elements.size(); ++i)
    file.WriteString(kSectionFragment, ElementKey(static_cast<int>(i) + 1), fragment.elements[i].name);
  for (std::size_t i = 0; i < fragment.arcs.size(); ++i)
    file.WriteString(kSectionFragment, ArcKey(static_cast<int>(i) + 1), fragment.arcs[i].name);
  for (const FragmentElement& e : fragment.elements) {
    file.WriteString(e.name, "Name", e.name);
    file.WriteInteger(e.name, "PosX", e.left);
    file.WriteInteger(e.name, "PosY", e.top);
    file.WriteInteger(e.name, "Parametr", e.parametr);
    file.WriteString(e.name, "ProcNameOnChange", e.procName);
    file.WriteInteger(e.name, "IndexMain", e.indexMain);
    // CopyFragment takes visible objects alone, so this is a constant; DecodeFragment does not
    // read it.
    file.WriteBool(e.name, "Visible", true);
    file.WriteBool(e.name, "Marker_One", e.markerOne);
  }
  for (const FragmentArc& a : fragment.arcs) {
    file.WriteString(a.name, "Posicii1", a.tail);
    file.WriteString(a.name, "Posicii2", a.head);
    file.WriteInteger(a.name, "Size", a.size);
    file.WriteColour(a.name, "Color", a.color, "clBlack");
    file.WriteColour(a.name, "SellectColor", a.selectColor, "clRed");
    file.WriteBool(a.name, "Visible", true);
  }
  return file.SaveBytes();
}

std::optional<NetFragment> DecodeFragment(std::string_view bytes, std::string& error) {
  IniFile file;
  if (!file.LoadBytes(bytes).empty() || !file.HasSection(kSectionFragment)) {
    error = Refused("это не фрагмент сети");
    return std::nullopt;
  }
  // The defaults differ on purpose of the check below: a missing element count becomes -1 and is
  // refused, while a missing arc count means no arcs.
  const int elementCount = file.ReadInteger(kSectionFragment, kElementCount, -1);
  const int arcCount = file.ReadInteger(kSectionFragment, kArcCount, 0);
  // The counts are checked before the loops, so a huge number in the text cannot set off a long
  // run of reads.
  if (elementCount < 0 || elementCount > kMaxFragmentObjects || arcCount < 0 || arcCount > kMaxFragmentObjects) {
    error = Refused("недопустимое число объектов");
    return std::nullopt;
  }

  NetFragment fragment;
  std::set<std::string> names;  // folded, as names are unique without regard to case
  // The bounds are 64-bit because the distance between two ints may not fit an int: from
  // -2000000000 to 2000000000 it is 4000000000. The reversed start values let the first element
  // set all four.
  std::int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
  for (int i = 1; i <= elementCount; ++i) {
    FragmentElement e;
    e.name = file.ReadString(kSectionFragment, ElementKey(i), "");
    // insert reports a name already present, so two names that differ in letter case alone are
    // refused as a repeat.
    if (!IsElementName(e.name) || !names.insert(FoldCase(e.name)).second || !file.HasSection(e.name)) {
      error = Refused("имя элемента недопустимо или повторяется");
      return std::nullopt;
    }
    e.left = file.ReadInteger(e.name, "PosX", 0);
    e.top = file.ReadInteger(e.name, "PosY", 0);
    e.parametr = file.ReadInteger(e.name, "Parametr", 0);
    e.indexMain = file.ReadInteger(e.name, "IndexMain", 0);
    e.procName = file.ReadString(e.name, "ProcNameOnChange", "");
    e.markerOne = file.ReadBool(e.name, "Marker_One", false);
    minX = std::min<std::int64_t>(minX, e.left);
    minY = std::min<std::int64_t>(minY, e.top);
    maxX = std::max<std::int64_t>(maxX, e.left);
    maxY = std::max<std::int64_t>(maxY, e.top);
    fragment.elements.push_back(std::move(e));
  }
  // The test for emptiness must come first: with no elements the bounds still hold their start
  // values, and subtracting those would overflow.
  if (!fragment.elements.empty() && (maxX - minX > kWorkAreaRange || maxY - minY > kWorkAreaRange)) {
    error = Refused("он больше рабочей области");
    return std::nullopt;
  }
  for (int i = 1; i <= arcCount; ++i) {
    FragmentArc a;
    a.name = file.ReadString(kSectionFragment, ArcKey(i), "");
    a.tail = file.ReadString(a.name, "Posicii1", "");
    a.head = file.ReadString(a.name, "Posicii2", "");
    // Looking both ends up among the accepted element names ensures that each arc kept joins
    // elements of this same fragment.
    if (a.name.empty() || !names.contains(FoldCase(a.tail)) || !names.contains(FoldCase(a.head))) continue;
    a.size = file.ReadInteger(a.name, "Size", 2);
    a.color = file.ReadColour(a.name, "Color", "clBlack", kColourBlack);
    a.selectColor = file.ReadColour(a.name, "SellectColor", "clRed", kColourRed);
    fragment.arcs.push_back(std::move(a));
  }
  return fragment;
}

TPoint FragmentCorner(const NetFragment& fragment) {
  // An empty fragment gives the default point, and front() is not called on an empty list.
  if (fragment.elements.empty()) return {};
  // Starting from the first element and not from zero keeps the corner right when all coordinates
  // are positive. Example: elements at (30, 80) and (50, 10) give (30, 10), a point where neither
  // of them stands.
  TPoint corner{fragment.elements.front().left, fragment.elements.front().top};
  for (const FragmentElement& e : fragment.elements) {
    corner.x = std::min(corner.x, e.left);
    corner.y = std::min(corner.y, e.top);
  }
  return corner;
}

}  // namespace kaldo
