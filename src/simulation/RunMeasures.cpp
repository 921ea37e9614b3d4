#include "simulation/RunMeasures.h"

#include <cmath>

#include "model/ModelQueries.h"

namespace kaldo {

namespace {

constexpr int kUnmeasured = -1;

double Ratio(long long part, long long whole) {
  return whole > 0 ? static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

}  // namespace

// ---- sojourn ----

SojournMeasures SojournFromCounts(std::map<int, long long> countsByTakts) {
  SojournMeasures s;
  s.countsByTakts = std::move(countsByTakts);
  long double sum = 0;
  for (const auto& [takts, count] : s.countsByTakts) {
    if (count <= 0) continue;
    if (s.count == 0) s.min = takts;
    s.max = takts;
    s.count += count;
    sum += static_cast<long double>(takts) * static_cast<long double>(count);
  }
  if (s.count == 0) return s;
  const long double mean = sum / static_cast<long double>(s.count);
  long double squares = 0;
  for (const auto& [takts, count] : s.countsByTakts) {
    const long double d = static_cast<long double>(takts) - mean;
    squares += d * d * static_cast<long double>(count);
  }
  s.mean = static_cast<double>(mean);
  s.stddev = static_cast<double>(std::sqrt(squares / static_cast<long double>(s.count)));
  return s;
}

std::vector<HistogramBin> SojournHistogram(const SojournMeasures& sojourn, int largestBins) {
  std::vector<HistogramBin> bins;
  if (sojourn.count == 0 || largestBins < 1) return bins;
  // The narrowest of 1, 2, 5, 10, 20, 50, ... takts that covers min .. max in the bins allowed.
  long long width = 1;
  const auto binsFor = [&](long long w) {
    const long long first = sojourn.min / w * w;
    return (static_cast<long long>(sojourn.max) - first) / w + 1;
  };
  for (long long decade = 1;; decade *= 10) {
    bool found = false;
    for (const long long step : {1LL, 2LL, 5LL}) {
      width = step * decade;
      if (binsFor(width) <= largestBins) {
        found = true;
        break;
      }
    }
    if (found) break;
  }
  const long long first = sojourn.min / width * width;
  bins.resize(static_cast<std::size_t>(binsFor(width)));
  for (std::size_t i = 0; i < bins.size(); ++i) {
    const long long from = first + static_cast<long long>(i) * width;
    bins[i].from = static_cast<int>(from);
    bins[i].to = static_cast<int>(std::min<long long>(from + width - 1, sojourn.max));
  }
  for (const auto& [takts, count] : sojourn.countsByTakts)
    bins[static_cast<std::size_t>((takts - first) / width)].count += count;
  return bins;
}

// ---- series ----

void RunMeasures::SeriesAccumulator::Hold(int value, int from, int to) {
  if (to < from) return;
  // Most changes fall within the point being filled, or start the next one.
  if (const int point = to >> shift_; point < kSeriesPoints && from >> shift_ == point) {
    const auto at = static_cast<std::size_t>(point);
    if (at < sum_.size()) {
      sum_[at] += static_cast<double>(value) * (to - from + 1);
      max_[at] = std::max(max_[at], value);
      return;
    }
    if (at == sum_.size()) {
      sum_.push_back(0.0 + static_cast<double>(value) * (to - from + 1));
      max_.push_back(std::max(0, value));
      return;
    }
  }
  // A point covers 2^shift_ takt ends: shifts instead of divisions, since this runs for every
  // change of a level.
  while ((to >> shift_) >= kSeriesPoints) Merge();
  const auto last = static_cast<std::size_t>(to >> shift_);
  if (sum_.size() == last) {
    sum_.push_back(0.0);
    max_.push_back(0);
  } else if (sum_.size() < last) {
    sum_.resize(last + 1, 0.0);
    max_.resize(last + 1, 0);
  }
  const int width = 1 << shift_;
  for (int b = from >> shift_; b <= to >> shift_; ++b) {
    const int start = std::max(from, b * width);
    const int end = std::min(to, b * width + width - 1);
    sum_[static_cast<std::size_t>(b)] += static_cast<double>(value) * (end - start + 1);
    max_[static_cast<std::size_t>(b)] = std::max(max_[static_cast<std::size_t>(b)], value);
  }
}

void RunMeasures::SeriesAccumulator::Merge() {
  const std::size_t merged = (sum_.size() + 1) / 2;
  for (std::size_t i = 0; i < merged; ++i) {
    const std::size_t second = 2 * i + 1;
    sum_[i] = sum_[2 * i] + (second < sum_.size() ? sum_[second] : 0.0);
    max_[i] = std::max(max_[2 * i], second < max_.size() ? max_[second] : 0);
  }
  sum_.resize(merged);
  max_.resize(merged);
  ++shift_;
}

TaktSeries RunMeasures::SeriesAccumulator::Series(int lastTakt) const {
  TaktSeries series;
  const int width = 1 << shift_;
  series.taktsPerPoint = width;
  for (std::size_t b = 0; b < sum_.size(); ++b) {
    const int start = static_cast<int>(b) * width;
    if (start > lastTakt) break;
    const int covered = std::min(lastTakt, start + width - 1) - start + 1;
    series.mean.push_back(sum_[b] / covered);
    series.max.push_back(max_[b]);
  }
  return series;
}

// ---- levels ----

void RunMeasures::Level::Close(int takt) {
  if (since <= takt - 1) {
    // The old value held at the takt ends since .. takt - 1.
    max = std::max(max, value);
    const int first = std::max(since, 1);
    if (takt > first) area += static_cast<long long>(value) * (takt - first);
    if (series != nullptr) series->Hold(value, since, takt - 1);
  }
  before = value;
  since = takt;
}

long long RunMeasures::Level::AreaUpTo(int lastTakt) const {
  const int first = std::max(since, 1);
  return lastTakt >= first ? area + static_cast<long long>(value) * (lastTakt - first + 1) : area;
}

int RunMeasures::Level::MaxUpTo(int lastTakt) const {
  return since <= lastTakt ? std::max(max, value) : max;
}

// ---- events ----

RunMeasures::RunMeasures(const Net& net) : byElementIndex_(net.ElementCount(), kUnmeasured) {
  std::size_t queues = 0;
  for (const NetObject& object : net.NetList()) {
    TimageS* const* element = std::get_if<TimageS*>(&object);
    if (element == nullptr || !(*element)->Visible) continue;
    ElementState state;
    state.element = *element;
    state.kind = KindLetter((*element)->Name);
    if (state.kind == kKindOval) ++queues;
    byElementIndex_[(*element)->ElementIndex] = static_cast<int>(elements_.size());
    elements_.push_back(state);
  }
  queueSeries_.resize(queues);
  std::size_t queue = 0;
  for (ElementState& state : elements_)
    if (state.kind == kKindOval) state.queue.series = &queueSeries_[queue++];
  inNet_.series = &inNetSeries_;
}


RunMeasures::TokenRecord* RunMeasures::RecordOf(int token) {
  if (token < 1 || static_cast<std::size_t>(token) > tokens_.size()) return nullptr;
  return &tokens_[static_cast<std::size_t>(token - 1)];
}

void RunMeasures::EndTakt(int takt) {
  for (const int sojourn : sojournsOfTakt_) {
    if (sojourn >= 0 && sojourn < kDenseSojourns) {
      if (static_cast<std::size_t>(sojourn) >= shortSojourns_.size())
        shortSojourns_.resize(static_cast<std::size_t>(sojourn) + 1, 0);
      shortSojourns_[static_cast<std::size_t>(sojourn)] += 1;
    } else {
      longSojourns_[sojourn] += 1;
    }
  }
  sojournsOfTakt_.clear();
  completed_ = takt;
  current_ = takt + 1;
}

inline void RunMeasures::Arrive(TokenRecord& token, int at) {
  token.element = at;
  token.arrived = current_;
  if (at == kUnmeasured) return;
  ElementState& e = elements_[static_cast<std::size_t>(at)];
  e.Change(current_).arrivals += 1;
  e.present.Set(e.present.value + 1, current_);
}

// A stay on the token's element ends: by a departure or a removal.
inline void RunMeasures::Leave(TokenRecord& token, bool removed) {
  if (token.element == kUnmeasured) return;
  ElementState& e = elements_[static_cast<std::size_t>(token.element)];
  Counts& counts = e.Change(current_);
  (removed ? counts.removals : counts.departures) += 1;
  const int stay = current_ - token.arrived;
  counts.staySum += stay;
  counts.stayMax = std::max(counts.stayMax, stay);
  e.present.Set(e.present.value - 1, current_);
  token.element = kUnmeasured;
}

void RunMeasures::OnCreated(int token, int at) {
  if (static_cast<std::size_t>(token) == tokens_.size() + 1)
    tokens_.emplace_back();
  else if (static_cast<std::size_t>(token) > tokens_.size())
    tokens_.resize(static_cast<std::size_t>(token));
  TokenRecord& record = tokens_[static_cast<std::size_t>(token - 1)];
  record.created = current_;
  Arrive(record, at);
  if (tokensTakt_ != current_) {
    createdBefore_ = created_;
    removedBefore_ = removed_;
    tokensTakt_ = current_;
  }
  ++created_;
  inNet_.Set(inNet_.value + 1, current_);
}

void RunMeasures::OnMoved(int token, int to, int through) {
  TokenRecord* record = RecordOf(token);
  if (record == nullptr) return;
  Leave(*record, false);
  Arrive(*record, to);
  if (through != kUnmeasured) elements_[static_cast<std::size_t>(through)].Change(current_).passages += 1;
}

void RunMeasures::OnRemoved(int token) {
  TokenRecord* record = RecordOf(token);
  if (record == nullptr) return;
  Leave(*record, true);
  if (tokensTakt_ != current_) {
    createdBefore_ = created_;
    removedBefore_ = removed_;
    tokensTakt_ = current_;
  }
  ++removed_;
  inNet_.Set(inNet_.value - 1, current_);
  sojournsOfTakt_.push_back(current_ - record->created);
}

RunResults RunMeasures::Results() const {
  RunResults r;
  const int t = CompletedTakts();
  const bool setUpDone = completed_ >= 0;
  r.takts = t;
  const bool tokensDone = tokensTakt_ <= completed_;
  r.created = tokensDone ? created_ : createdBefore_;
  r.removed = tokensDone ? removed_ : removedBefore_;
  r.alive = inNet_.ValueAt(completed_);
  r.meanInNet = Ratio(inNet_.AreaUpTo(t), t);
  r.maxInNet = setUpDone ? inNet_.MaxUpTo(t) : 0;
  std::map<int, long long> sojourns = longSojourns_;
  for (std::size_t takts = 0; takts < shortSojourns_.size(); ++takts)
    if (shortSojourns_[takts] > 0) sojourns.emplace(static_cast<int>(takts), shortSojourns_[takts]);
  r.sojourn = SojournFromCounts(std::move(sojourns));

  SeriesAccumulator inNet = inNetSeries_;
  if (setUpDone && inNet_.since <= t) inNet.Hold(inNet_.value, inNet_.since, t);
  if (setUpDone) r.inNet = inNet.Series(t);

  r.elements.reserve(elements_.size());
  for (const ElementState& e : elements_) {
    const Counts& c = e.CountsAt(completed_);
    ElementMeasures m;
    m.name = e.element->Name;
    m.kind = e.kind;
    m.isTransition = e.kind == kKindPerexod;
    m.isQueue = e.kind == kKindOval;
    // Marking elements and transitions hold no tokens, unless a hand-edited net put some there.
    m.holdsTokens = e.kind == kKindCircle || e.kind == kKindKvad || e.kind == kKindOval || c.arrivals > 0;
    m.arrivals = c.arrivals;
    m.departures = c.departures;
    m.removals = c.removals;
    m.presentAtEnd = e.present.ValueAt(completed_);
    m.meanPresent = Ratio(e.present.AreaUpTo(t), t);
    m.maxPresent = setUpDone ? e.present.MaxUpTo(t) : 0;
    m.stays = c.departures + c.removals;
    m.meanStay = Ratio(c.staySum, m.stays);
    m.maxStay = c.stayMax;
    m.queueAtEnd = e.queue.ValueAt(completed_);
    m.meanQueue = Ratio(e.queue.AreaUpTo(t), t);
    m.maxQueue = setUpDone ? e.queue.MaxUpTo(t) : 0;
    m.passages = c.passages;
    m.throughput = Ratio(c.passages, t);
    r.elements.push_back(std::move(m));
    if (e.kind == kKindOval) {
      SeriesAccumulator queue = *e.queue.series;
      if (setUpDone && e.queue.since <= t) queue.Hold(e.queue.value, e.queue.since, t);
      r.queues.push_back({e.element->Name, setUpDone ? queue.Series(t) : TaktSeries{}});
    }
  }
  return r;
}

}  // namespace kaldo
