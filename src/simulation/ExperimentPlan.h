#pragma once
// The runs of an experiment in their one order: the sweep points (every combination of the
// sweep keys' values, the first key varying slowest), and within each point the replications
// 0 .. R - 1. Run numbers count from 1 in that order; replication k of every point starts its
// clock at FirstClock + k × ClockStep, so the points are compared on the same random draws.
// A shard I of N is the I-th of N nearly equal consecutive stretches of that order.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "simulation/ExperimentFile.h"

namespace kaldo {

struct PlannedRun {
  std::size_t number = 0;  // from 1
  std::size_t point = 0;   // from 0
  int replication = 0;     // from 0
  std::int64_t clockStart = 0;
};

// Runs first .. last (numbers from 1; empty when first > last).
struct RunRange {
  std::size_t first = 1;
  std::size_t last = 0;
  std::size_t Count() const { return last + 1 > first ? last + 1 - first : 0; }
  bool operator==(const RunRange&) const = default;
};

class ExperimentPlan {
 public:
  // The experiment must pass CheckExperiment.
  explicit ExperimentPlan(const Experiment& experiment);

  std::size_t PointCount() const { return pointCount_; }
  std::size_t RunCount() const { return pointCount_ * static_cast<std::size_t>(replications_); }
  int Replications() const { return replications_; }
  // The sweep keys, and the value of each at a point (none for an experiment without a sweep:
  // one point).
  const std::vector<SweepAxis>& Axes() const { return axes_; }
  std::vector<std::string> PointValues(std::size_t point) const;
  // Run `number` (1 .. RunCount()).
  PlannedRun Run(std::size_t number) const;

 private:
  std::vector<SweepAxis> axes_;
  std::size_t pointCount_ = 1;
  int replications_ = 1;
  std::int64_t firstClock_ = 0;
  std::int64_t clockStep_ = 0;
};

// Shard `index` of `count` (1 <= index <= count) of `runs` runs: runs
// floor((index - 1) × runs / count) + 1 .. floor(index × runs / count).
RunRange ShardRange(std::size_t runs, std::size_t index, std::size_t count);

struct ShardChoice {
  std::size_t index = 1;
  std::size_t count = 1;
};
// "I/N" with 1 <= I <= N <= 1000000; none otherwise.
std::optional<ShardChoice> ParseShard(std::string_view text);

}  // namespace kaldo
