#pragma once
// A stand-in for the windows around the working area, and helpers that edit a net the way the
// working area's clicks do, for the tests of the editing rules and of the edits built on them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/ModelQueries.h"
#include "model/WorkAreaRules.h"

namespace kaldo {

// Stands in for the palette, the pointer and the inspector; records what the rules asked.
class FakeHost : public WorkAreaHost {
 public:
  std::string CurrentTool() const override { return tool; }
  void PressArrowStop() override {
    tool = std::string(kToolSelect);
    ++arrowStopPresses;
  }
  void SetNormalPointer() override { pointer = "normal"; }
  void SetArcStartPointer(std::string_view kind) override { pointer = "arc-start " + std::string(kind); }
  void ShowElement(TimageS& element) override { shown = element.Name; }
  void ShowArc(TLinia& arc) override { shown = arc.Name; }
  void ShowWorkArea() override { shown = "RabForm"; }
  std::string InspectedName() const override { return shown; }
  void RepaintAll() override { ++repaints; }
  void FocusRectangle(const TimageS& element) override { focused.push_back(element.Name); }

  std::string tool = std::string(kToolSelect);
  std::string pointer = "normal";
  std::string shown = "RabForm";
  int arrowStopPresses = 0;
  int repaints = 0;
  std::vector<std::string> focused;
};

// Places an element with the palette tool at (x, y), as a click on the background does.
inline TimageS& Place(Net& net, FakeHost& host, const char* tool, int x, int y) {
  host.tool = tool;
  net.LastClick = {x, y};
  EXPECT_EQ(PlaceElement(net, host), "");
  return *std::get<TimageS*>(net.NetList().back());
}

// Two presses with the arc tool; returns the new arc or null when refused.
inline TLinia* Join(Net& net, FakeHost& host, const std::string& tail, const std::string& head) {
  const std::size_t before = net.NetList().size();
  host.tool = kToolArc;
  EXPECT_EQ(ArcToolClick(net, host, *FindElement(net, tail)), "");
  EXPECT_EQ(ArcToolClick(net, host, *FindElement(net, head)), "");
  if (net.NetList().size() == before) return nullptr;
  return std::get<TLinia*>(net.NetList().back());
}

}  // namespace kaldo
