// Any bytes as a sequence of editing steps on a net through the working area's and the object
// inspector's rules: placing, joining by arcs, cancelling, deleting, selecting, dragging,
// scrolling, and inspector edits of elements and arcs with any text. After every step the net
// must hold its invariants: names unique in any letter case, every arc's ends elements of the
// net or unset (a visible arc never ending at a deleted element), each element's arc indexes
// right, the counters above every number in use, and the file it saves reading back to a file
// that saves the same.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "model/InspectorRules.h"
#include "model/ModelFile.h"
#include "model/ModelFileKeys.h"
#include "model/ModelQueries.h"
#include "model/Net.h"
#include "model/Settings.h"
#include "model/WorkAreaRules.h"

namespace {

using namespace kaldo;

constexpr int kMaxSteps = 120;

// The windows around the net, as far as the rules ask: the palette, the inspector's name cell.
class FuzzHost : public WorkAreaHost {
 public:
  std::string CurrentTool() const override { return tool; }
  void PressArrowStop() override { tool = std::string(kToolSelect); }
  void SetNormalPointer() override {}
  void SetArcStartPointer(std::string_view) override {}
  void ShowElement(TimageS& element) override { inspected = element.Name; }
  void ShowArc(TLinia& arc) override { inspected = arc.Name; }
  void ShowWorkArea() override { inspected = std::string(kWorkAreaName); }
  std::string InspectedName() const override { return inspected; }
  void RepaintAll() override {}
  void FocusRectangle(const TimageS&) override {}

  std::string tool = std::string(kToolSelect);
  std::string inspected;
};

// Reads the step bytes; past the end everything is 0.
class Steps {
 public:
  explicit Steps(std::string_view bytes) : bytes_(bytes) {}
  bool Done() const { return at_ >= bytes_.size(); }
  unsigned Byte() { return at_ < bytes_.size() ? static_cast<unsigned char>(bytes_[at_++]) : 0u; }
  int Number(int range) { return static_cast<int>((Byte() << 8 | Byte()) % static_cast<unsigned>(range)); }
  // A short text: an inspector cell as typed (a cell takes no control characters).
  std::string Text() {
    const unsigned length = Byte() % 12;
    std::string text;
    for (unsigned i = 0; i < length && !Done(); ++i) text += static_cast<char>(std::max(Byte(), 0x20u));
    return text;
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

template <typename T>
std::vector<T*> Objects(const Net& net, bool visibleOnly) {
  std::vector<T*> found;
  for (const NetObject& object : net.NetList()) {
    if (auto* const* o = std::get_if<T*>(&object); o && (!visibleOnly || (*o)->Visible)) found.push_back(*o);
  }
  return found;
}

template <typename T>
T* Pick(const Net& net, Steps& steps, bool visibleOnly = true) {
  const std::vector<T*> objects = Objects<T>(net, visibleOnly);
  const int choice = steps.Number(static_cast<int>(objects.size()) + 1);
  return choice < static_cast<int>(objects.size()) ? objects[static_cast<std::size_t>(choice)] : nullptr;
}

std::string Save(const Net& net, ScrollPosition scroll) {
  NoProgress progress;
  std::string longValue;
  std::string bytes = ModelFileBytes(net, scroll, progress, &longValue);
  fuzz::Check(longValue.empty(), "an edited net holds no value too long to read back", longValue);
  return bytes;
}

void CheckInvariants(const Net& net, ScrollPosition scroll) {
  std::set<std::string> names;
  for (const NetObject& object : net.NetList()) {
    fuzz::Check(names.insert(FoldCase(NameOf(object))).second, "names are unique in any letter case", NameOf(object));
  }
  for (const TLinia* arc : Objects<TLinia>(net, false)) {
    for (const TimageS* end : {arc->Posicii1, arc->Posicii2}) {
      if (end == nullptr) continue;
      const NetObject* found = net.FindExact(end->Name);
      fuzz::Check(found != nullptr && std::get_if<TimageS*>(found) && std::get<TimageS*>(*found) == end,
                  "an arc's end is an element of the net", arc->Name);
      fuzz::Check(!arc->Visible || end->Visible, "a visible arc never ends at a deleted element", arc->Name);
    }
  }
  for (const TimageS* element : Objects<TimageS>(net, false)) {
    std::vector<TLinia*> out;
    std::vector<TLinia*> in;
    for (TLinia* arc : Objects<TLinia>(net, false)) {
      if (arc->Posicii1 == element) out.push_back(arc);
      if (arc->Posicii2 == element) in.push_back(arc);
    }
    fuzz::Check(net.ArcsLeaving(*element) == out && net.ArcsEntering(*element) == in,
                "each element's arc indexes hold its arcs in net order", element->Name);
    for (const ElementKind& kind : kElementKinds) {
      fuzz::Check(NumberInKind(element->Name, kind.word) <= net.*kind.counter, "a counter is above every number in use",
                  element->Name);
    }
  }
  for (const TLinia* arc : Objects<TLinia>(net, false)) {
    fuzz::Check(NumberInKind(arc->Name, kArrow) <= net.KolArrow, "the arc counter is above every number in use", arc->Name);
  }
  // A net read from a file gathers its elements by kind, so the first save may order sections
  // otherwise; from then on save, read, save gives the same bytes.
  NoProgress progress;
  Net first;
  const LoadResult read = LoadModelBytes(Save(net, scroll), "edited.ALF", first, progress);
  fuzz::Check(read.Ok(), "an edited net's file reads back", read.error);
  fuzz::Check(first.ElementCount() == net.ElementCount() && first.ArcCount() == net.ArcCount(),
              "reading back keeps every object");
  const std::string once = Save(first, read.scroll);
  Net second;
  const LoadResult again = LoadModelBytes(once, "edited.ALF", second, progress);
  fuzz::Check(again.Ok(), "a saved net reads back", again.error);
  fuzz::Check(Save(second, first.ElementCount() == 0 ? read.scroll : again.scroll) == once,
              "save, read, save gives the same bytes", once);
}

void Step(Net& net, FuzzHost& host, Steps& steps, ScrollPosition& scroll, DragState& drag) {
  static constexpr std::string_view kPlacingTools[] = {kKvad, kCircle, kOval, kMark, kPerexod};
  switch (steps.Byte() % 11) {
    case 0: {  // a click on the empty area with a placing tool
      host.tool = std::string(kPlacingTools[steps.Byte() % 5]);
      net.LastClick = {steps.Number(kWorkAreaRange), steps.Number(kWorkAreaRange)};
      (void)PlaceElement(net, host);
      break;
    }
    case 1:  // a click on an element with the arc tool
    case 2:
      if (TimageS* element = Pick<TimageS>(net, steps)) {
        host.tool = std::string(kToolArc);
        (void)ArcToolClick(net, host, *element);
      }
      break;
    case 3:  // a click on an element with the selection tool: cancels a pending arc, selects
      if (TimageS* element = Pick<TimageS>(net, steps)) {
        host.tool = std::string(kToolSelect);
        (void)ArcToolClick(net, host, *element);
        SelectElement(net, host, element);
      }
      break;
    case 4: {  // the Delete key on what the inspector shows (any name, an unknown one too)
      const unsigned what = steps.Byte() % 4;
      if (what == 0) {
        if (TimageS* element = Pick<TimageS>(net, steps, false)) host.inspected = element->Name;
      } else if (what == 1) {
        if (TLinia* arc = Pick<TLinia>(net, steps, false)) host.inspected = arc->Name;
      } else if (what == 2) {
        host.inspected = steps.Text();
      }
      DeleteInspected(net, host);
      break;
    }
    case 5:  // a click on the area with the selection tool: selects the arcs through it
      (void)SelectArcAt(net, host, steps.Number(kWorkAreaRange), steps.Number(kWorkAreaRange));
      break;
    case 6:  // a drag of an element
      if (TimageS* element = Pick<TimageS>(net, steps)) {
        element->DropMia = true;
        DragStart(drag, *element, true, {steps.Number(40), steps.Number(40)});
        DragMove(drag, {steps.Number(2000) - 1000, steps.Number(2000) - 1000});
        if (const auto to = DragRelease(drag, *element, true, {steps.Number(40), steps.Number(40)})) {
          element->Left = to->x;
          element->Top = to->y;
        }
      }
      break;
    case 7: {  // scrolling, within the scroll range as the window keeps it
      const int vertical = steps.Number(kWorkAreaRange);
      const int horizontal = steps.Number(kWorkAreaRange);
      ScrollElements(net, horizontal - scroll.horizontal, vertical - scroll.vertical);
      scroll = {vertical, horizontal};
      break;
    }
    case 8:  // inspector values of an element (Parametr, Index) and its event cell
      if (TimageS* element = Pick<TimageS>(net, steps)) {
        std::vector<std::string> values(7);
        for (std::string& value : values) value = steps.Text();
        const std::optional<std::string> event = steps.Byte() % 2 ? std::optional<std::string>(steps.Text()) : std::nullopt;
        (void)ApplyElement(net, element->Name, values, event);
      }
      break;
    case 9:  // inspector values of an arc (Size, Color, SellectColor)
      if (TLinia* arc = Pick<TLinia>(net, steps)) {
        std::vector<std::string> values(10);
        for (std::string& value : values) value = steps.Text();
        (void)ApplyArc(net, arc->Name, values);
      }
      break;
    case 10:  // the selection tool pressed: the pending arc is forgotten
      host.tool = std::string(kToolSelect);
      net.PendingArc = {};
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Settings = DefaultSettings();
  Steps steps(std::string_view(reinterpret_cast<const char*>(data), size));
  Net net;
  FuzzHost host;
  ScrollPosition scroll;
  DragState drag;
  for (int i = 0; i < kMaxSteps && !steps.Done(); ++i) {
    Step(net, host, steps, scroll, drag);
    CheckInvariants(net, scroll);
  }
  return 0;
}
