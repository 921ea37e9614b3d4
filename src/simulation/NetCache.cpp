/*
 * Fills one element's entry on its first request by running the model queries on its name, then
 * marks it known so later requests skip them. Each entry points to a separately owned block
 * holding the link lists and the elements they name.
 */
#include "simulation/NetCache.h"

namespace kaldo {

namespace {

std::vector<TimageS*> ElementsOf(const Net& net, const TArrayStr& names) {
  // Slot i matches names[i], counted from 1; the minimum size of 1 keeps slot 0 even for an empty
  // list.
  std::vector<TimageS*> elements(static_cast<std::size_t>(std::max(names.Length(), 1)), nullptr);
  for (int i = 1; i <= names.High(); ++i) elements[static_cast<std::size_t>(i)] = FindElement(net, names[i]);
  return elements;
}

}  // namespace

const NetCache::Element& NetCache::Learn(const TimageS& element) {
  // Sized once for the whole net: the answers handed out keep their places.
  if (elements_.size() < net_.ElementCount()) elements_.resize(net_.ElementCount());
  Element& answers = elements_[element.ElementIndex];
  const std::string next = NextElement(net_, element.Name);
  answers.leadsNowhere = next == kNoElement;
  answers.next = kaldo::FindElement(net_, next);
  // Without a next element nextIndex stays 0, also a valid index, so next has to be tested first.
  if (answers.next != nullptr) answers.nextIndex = answers.next->ElementIndex;
  auto links = std::make_unique<Links>();
  links->outputs = OutputsOf(net_, element.Name, true);
  links->inputs = InputsOf(net_, element.Name, true);
  links->outputElements = ElementsOf(net_, links->outputs);
  links->inputElements = ElementsOf(net_, links->inputs);
  answers.outputCount = links->outputs.Count();
  answers.inputCount = links->inputs.Count();
  // The block is on the heap, so this pointer survives links_ growing.
  answers.links = links.get();
  links_.push_back(std::move(links));
  answers.kind = KindLetter(element.Name);
  answers.resolution = KindLetter(element.Name2) == kKindKvad;
  answers.delay = element.Parametr;
  answers.known = true;
  return answers;
}

TimageS* NetCache::ElementAt(const std::vector<TimageS*>& elements, int i) {
  if (i < 1 || static_cast<std::size_t>(i) >= elements.size()) return nullptr;
  return elements[static_cast<std::size_t>(i)];
}

}  // namespace kaldo
