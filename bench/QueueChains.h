#pragma once
// The generated queue networks of the run benchmarks: `chains` chains MARK -> OVAL -> PEREXOD ->
// CIRCLE -> PEREXOD (sink), the first transition with the delay `delay`. With a delay that
// outlasts the run every mark adds a token to its queue each takt, and every live token takes
// one turn (a transition visit that waits) per takt.
#include <string>
#include <string_view>

#include "model/Net.h"

namespace kaldo::bench {

inline void BuildChains(Net& net, int chains, int delay) {
  auto add = [&](std::string_view kind, int x, int y, int parametr) {
    const std::string name = net.NextName(kind);
    TimageS* e = net.CreateElement(name, x, y, true, false);
    net.LoadPicture(kind, name);
    e->Parametr = parametr;
    return name;
  };
  auto arc = [&](const std::string& a, const std::string& b) {
    net.CreateArc(net.NextName(kArrow), {a, b}, 0, 0, true, 2);
  };
  for (int i = 0; i < chains; ++i) {
    const int y = 40 * i;
    const auto mark = add(kMark, 0, y, 0), queue = add(kOval, 50, y, 0), wait = add(kPerexod, 100, y, delay),
               place = add(kCircle, 150, y, 0), sink = add(kPerexod, 200, y, 0);
    arc(mark, queue);
    arc(queue, wait);
    arc(wait, place);
    arc(place, sink);
  }
}

}  // namespace kaldo::bench
