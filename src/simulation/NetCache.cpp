#include "simulation/NetCache.h"

namespace kaldo {

NetCache::Entry& NetCache::EntryOf(std::string_view name) {
  auto it = entries_.find(std::string(name));
  if (it != entries_.end()) return it->second;
  return entries_.emplace(std::string(name), Entry{}).first->second;
}

TimageS* NetCache::FindElement(std::string_view name) {
  Entry& entry = EntryOf(name);
  if (!entry.haveElement) {
    entry.element = kaldo::FindElement(net_, name);
    entry.haveElement = true;
  }
  return entry.element;
}

const std::string& NetCache::NextElement(std::string_view name) {
  Entry& entry = EntryOf(name);
  if (!entry.next) entry.next = std::make_unique<std::string>(kaldo::NextElement(net_, name));
  return *entry.next;
}

const TArrayStr& NetCache::OutputsOf(std::string_view name) {
  Entry& entry = EntryOf(name);
  if (!entry.outputs) entry.outputs = std::make_unique<TArrayStr>(kaldo::OutputsOf(net_, name, true));
  return *entry.outputs;
}

const TArrayStr& NetCache::InputsOf(std::string_view name) {
  Entry& entry = EntryOf(name);
  if (!entry.inputs) entry.inputs = std::make_unique<TArrayStr>(kaldo::InputsOf(net_, name, true));
  return *entry.inputs;
}

TimageS* NetCache::ElementAt(const TArrayStr& list, int i) {
  if (i < 1 || i > list.High()) return nullptr;
  return FindElement(list[i]);
}

}  // namespace kaldo
