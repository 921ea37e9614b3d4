#pragma once
// Small nets built in code for the animation view's tests.
#include <string>
#include <string_view>

#include "model/Net.h"

namespace kaldo::test {

// An example model's path without its extension. Built by appending: GCC 12 warns falsely
// (-Warray-bounds) on a chain of string additions that starts from a literal.
inline std::string ExampleBase(std::string_view name) {
  std::string base = KALDO_EXAMPLES;
  base += '/';
  base += name;
  return base;
}
inline std::string ExamplePath(std::string_view name) { return ExampleBase(name) + ".ALF"; }

inline TimageS* AddElement(Net& net, std::string_view kindWord, int x, int y) {
  const std::string name = net.NextName(kindWord);
  TimageS* element = net.CreateElement(name, x, y, true, false);
  net.LoadPicture(kindWord, name);
  return element;
}

inline void AddArc(Net& net, const TimageS* tail, const TimageS* head) {
  net.CreateArc(net.NextName(kArrow), TToshki{tail->Name, head->Name}, 0, 0, true, 2);
}

// A bank: the mark feeds a queue; a clerk (transition with a delay) serves one customer at a
// time into the hall, from which they leave through a sink.
struct Bank {
  Net net;
  TimageS* mark;
  TimageS* queue;
  TimageS* clerk;
  TimageS* hall;
  TimageS* door;
  explicit Bank(int clerkDelay) {
    mark = AddElement(net, kMark, 20, 100);
    queue = AddElement(net, kOval, 100, 100);
    clerk = AddElement(net, kPerexod, 200, 90);
    hall = AddElement(net, kCircle, 300, 100);
    door = AddElement(net, kPerexod, 400, 90);
    clerk->Parametr = clerkDelay;
    AddArc(net, mark, queue);
    AddArc(net, queue, clerk);
    AddArc(net, clerk, hall);
    AddArc(net, hall, door);
  }
};

}  // namespace kaldo::test
