#pragma once
// The model queries a run asks again and again, answered once per name and remembered. The net
// cannot change while a run lasts (the run's view is modal and the run writes only counters
// that the queries do not read), so every remembered answer is the query's own answer.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "model/ArrayStr.h"
#include "model/ModelQueries.h"
#include "model/Net.h"

namespace kaldo {

class NetCache {
 public:
  explicit NetCache(Net& net) : net_(net) {}

  Net& net() { return net_; }
  TimageS* FindElement(std::string_view name);
  const std::string& NextElement(std::string_view name);
  const TArrayStr& OutputsOf(std::string_view name);
  const TArrayStr& InputsOf(std::string_view name);
  TimageS* ElementAt(const TArrayStr& list, int i);

 private:
  struct Entry {
    bool haveElement = false;
    TimageS* element = nullptr;
    std::unique_ptr<std::string> next;
    std::unique_ptr<TArrayStr> outputs;
    std::unique_ptr<TArrayStr> inputs;
  };
  Entry& EntryOf(std::string_view name);

  Net& net_;
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace kaldo
