#pragma once
// The model queries a run asks again and again, answered once per element and kept by the
// element's index (TimageS::ElementIndex), so that a token's turn reaches them without a look-up
// by name. The net cannot change while a run lasts (the run's view is modal and the run writes
// only counters that the queries do not read), so every kept answer is the query's own answer.
// The one field of an element the run itself changes and every turn reads, its delay
// (Parametr), is kept here too; the run changes it through SetDelay only.
#include <memory>
#include <string_view>
#include <vector>

#include "model/ArrayStr.h"
#include "model/ModelQueries.h"
#include "model/Net.h"

namespace kaldo {

class NetCache {
 public:
  explicit NetCache(Net& net) : net_(net) {}

  // The outputs and inputs of an element, which only some turns read.
  struct Links {
    TArrayStr outputs;  // OutputsOf(name, true)
    TArrayStr inputs;   // InputsOf(name, true)
    // FindElement of each name of outputs / inputs, by the same index (slot 0 null).
    std::vector<TimageS*> outputElements;
    std::vector<TimageS*> inputElements;
  };
  // The answers for one element; what every turn reads is kept small, side by side with the
  // answers for the other elements.
  struct Element {
    TimageS* next = nullptr;   // FindElement(NextElement(name))
    std::size_t nextIndex = 0;  // its ElementIndex, when there is one
    const Links* links = nullptr;
    int outputCount = 0;
    int inputCount = 0;
    int delay = 0;             // the element's Parametr, so that a waiting turn reads no element
    char kind = '\0';          // KindLetter(name)
    bool leadsNowhere = true;  // NextElement(name) is "-1": no visible outgoing arc
    bool resolution = false;   // Name2 names a resolution position
    bool known = false;
  };
  const Element& Of(const TimageS& element) { return Of(element.ElementIndex); }
  // By the element's index alone, so that a turn reads none of the element's own fields.
  const Element& Of(std::size_t index) {
    if (index < elements_.size() && elements_[index].known) return elements_[index];
    return Learn(net_.ElementByIndex(index));
  }

  // Sets the element's delay (Parametr) and the kept copy.
  void SetDelay(TimageS& element, int delay) {
    element.Parametr = delay;
    if (element.ElementIndex < elements_.size() && elements_[element.ElementIndex].known)
      elements_[element.ElementIndex].delay = delay;
  }

  Net& net() { return net_; }
  // The element a token stands on, by its ElementIndex.
  TimageS& ElementByIndex(std::size_t index) { return net_.ElementByIndex(index); }
  // The model query itself (the net's names are indexed).
  TimageS* FindElement(std::string_view name) const { return kaldo::FindElement(net_, name); }
  // ElementAt of a list kept here: slot i of its elements, null outside 1 .. High().
  static TimageS* ElementAt(const std::vector<TimageS*>& elements, int i);

 private:
  const Element& Learn(const TimageS& element);

  Net& net_;
  std::vector<Element> elements_;  // by ElementIndex
  std::vector<std::unique_ptr<Links>> links_;
};

}  // namespace kaldo
