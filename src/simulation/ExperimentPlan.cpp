/*
 * Works out by arithmetic alone which sweep point, replication and clock start a run number stands
 * for, and how the run order is cut into shards. The plan copies what it needs from the
 * experiment, and its lookups are const.
 */
#include "simulation/ExperimentPlan.h"

#include <charconv>

namespace kaldo {

namespace {

constexpr std::size_t kMaxShards = 1'000'000;

std::optional<std::size_t> ReadCount(std::string_view text) {
  std::size_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be digits: from_chars stops at the first other character, so "3x" fails
  // the test on end.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

ExperimentPlan::ExperimentPlan(const Experiment& experiment)
    : axes_(experiment.sweep),
      replications_(experiment.replications),
      firstClock_(experiment.firstClock),
      clockStep_(experiment.clockStep) {
  for (const SweepAxis& axis : axes_) pointCount_ *= axis.values.size();
}

std::vector<std::string> ExperimentPlan::PointValues(std::size_t point) const {
  std::vector<std::string> values(axes_.size());
  // The point is split like a number with one digit per key, last key first: with keys of 2 and 3
  // values, point 4 gives index 4 % 3 = 1, then 4 / 3 = 1.
  for (std::size_t i = axes_.size(); i-- > 0;) {
    const std::size_t n = axes_[i].values.size();
    values[i] = axes_[i].values[point % n];
    point /= n;
  }
  return values;
}

PlannedRun ExperimentPlan::Run(std::size_t number) const {
  PlannedRun run;
  run.number = number;
  const std::size_t index = number - 1;
  run.point = index / static_cast<std::size_t>(replications_);
  run.replication = static_cast<int>(index % static_cast<std::size_t>(replications_));
  // Within 64 bits by CheckExperiment's bound on R × ClockStep; the clock itself counts on
  // round the largest value, as its 32-bit seed does.
  run.clockStart = static_cast<std::int64_t>(static_cast<std::uint64_t>(firstClock_) +
                                             static_cast<std::uint64_t>(run.replication) *
                                                 static_cast<std::uint64_t>(clockStep_));
  return run;
}

RunRange ShardRange(std::size_t runs, std::size_t index, std::size_t count) {
  const auto edge = [&](std::size_t i) {
    // The 128-bit product cannot overflow. For 10 runs in 3 shards the edges are 0, 3, 6, 10: runs
    // 1–3, 4–6 and 7–10. With more shards than runs some are empty.
    return static_cast<std::size_t>(static_cast<unsigned __int128>(i) * runs / count);
  };
  return {edge(index - 1) + 1, edge(index)};
}

std::optional<ShardChoice> ParseShard(std::string_view text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::optional<std::size_t> index = ReadCount(text.substr(0, slash));
  const std::optional<std::size_t> count = ReadCount(text.substr(slash + 1));
  if (!index || !count || *count < 1 || *count > kMaxShards || *index < 1 || *index > *count) return std::nullopt;
  return ShardChoice{*index, *count};
}

}  // namespace kaldo
