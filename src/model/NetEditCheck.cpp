/*
 * Joins the saved fields of an object into one string, so that comparing the strings taken before
 * and after an edit shows a change, and looks up whether a deletion has a target.
 */
#include "model/NetEditCheck.h"

#include "model/ModelQueries.h"

namespace kaldo {

namespace {

// The separator after each value keeps neighbours apart: 1 and 23 would otherwise read the same as
// 12 and 3.
std::string Field(long long value) { return std::to_string(value) + '\x1F'; }
std::string Field(std::string_view text) { return std::string(text) + '\x1F'; }
// An arc may lack an end; it then counts as an empty name.
std::string NameOf(const TimageS* element) { return element != nullptr ? element->Name : std::string(); }

std::string StateOf(const TimageS& e) {
  return Field("element") + Field(e.Left) + Field(e.Top) + Field(e.Width) + Field(e.Height) + Field(e.Visible) +
         Field(e.Name2) + Field(e.Parametr) + Field(e.ProcNameOnChange) + Field(e.IndexMain) + Field(e.MarkerOne) +
         Field(e.PictureKind);
}

std::string StateOf(const TLinia& a) {
  return Field("arc") + Field(a.Color) + Field(a.Size) + Field(NameOf(a.Posicii1)) + Field(NameOf(a.Posicii2)) +
         Field(a.Visible) + Field(a.SellectColor);
}

}  // namespace

std::string SavedStateOf(const Net& net, std::string_view name) {
  const NetObject* object = net.FindAnyCase(name);
  if (object == nullptr) return {};
  // The type of the pointer held picks the element or the arc overload.
  return std::visit([](const auto* o) { return StateOf(*o); }, *object);
}

bool DeleteHidesSomething(const Net& net, std::string_view inspectedName) {
  if (KindOf(inspectedName) == "a") return FindArc(net, inspectedName) != nullptr;
  return FindElement(net, inspectedName) != nullptr;
}

}  // namespace kaldo
