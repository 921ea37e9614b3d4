/*
 * Turns the token events buffered during a takt into counters and levels, and those into the
 * figures of a run. EndTakt drains the buffers and moves tokens between elements through Leave and
 * Arrive, while a Level adds to its area and series only when its value is set in a later takt.
 * Results extends the still open levels to the last completed takt without altering the state. The
 * takts passed to EndTakt must not go backwards, because a level closes the stretch from its last
 * change up to the takt before the current one.
 */
#include "simulation/RunMeasures.h"

#include <cmath>

#include "model/ModelQueries.h"

namespace kaldo {

namespace {

constexpr int kUnmeasured = -1;

// An empty whole gives 0, so averages over T = 0 takts or over no ended stays never divide by
// zero.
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
    // The map runs in ascending order of takts, so the first key with tokens is the minimum and
    // the last one seen is the maximum.
    if (s.count == 0) s.min = takts;
    s.max = takts;
    s.count += count;
    sum += static_cast<long double>(takts) * static_cast<long double>(count);
  }
  if (s.count == 0) return s;
  const long double mean = sum / static_cast<long double>(s.count);
  // The spread needs the finished mean, hence a second pass. One token of 2 takts and three of 4
  // give mean 3.5, squares 2.25 + 0.75 = 3, and a deviation of sqrt(3 / 4), about 0.87.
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
  // Widths are tried in ascending order. For 3 .. 47 takts in 20 bins, width 1 needs 45 bins,
  // width 2 needs 23 and width 5 needs 10, so 5 is taken. Once the width exceeds the maximum a
  // single bin covers everything, which ends the search.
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
    // The last bin is cut at the maximum: with 3 .. 47 in width 5 it reads 45 .. 47, not 45 .. 49.
    bins[i].to = static_cast<int>(std::min<long long>(from + width - 1, sojourn.max));
  }
  for (const auto& [takts, count] : sojourn.countsByTakts)
    bins[static_cast<std::size_t>((takts - first) / width)].count += count;
  return bins;
}

// ---- series ----

void RunMeasures::SeriesAccumulator::Hold(int value, int from, int to) {
  // An empty range adds nothing and must not create a point.
  if (to < from) return;
  // Most changes fall within the point being filled, or start the next one.
  if (const int point = to >> shift_; point < kSeriesPoints && from >> shift_ == point) {
    const auto at = static_cast<std::size_t>(point);
    if (at < points_.size()) {
      points_[at].sum += static_cast<double>(value) * (to - from + 1);
      points_[at].max = std::max(points_[at].max, value);
      return;
    }
    // The range starts the point right after the last one. The maximum starts from 0 like that of
    // a default Point, so this shortcut and the general path below give the same result.
    if (at == points_.size()) {
      points_.push_back({0.0 + static_cast<double>(value) * (to - from + 1), std::max(0, value)});
      return;
    }
  }
  // A point covers 2^shift_ takt ends: shifts instead of divisions, since this runs for every
  // change of a level.
  while ((to >> shift_) >= kSeriesPoints) Merge();
  const auto last = static_cast<std::size_t>(to >> shift_);
  // Points between the old end and the new range are created with sum 0 and maximum 0.
  if (points_.size() <= last) points_.resize(last + 1);
  const int width = 1 << shift_;
  for (int b = from >> shift_; b <= to >> shift_; ++b) {
    // Each point gets only its own part of the range. With two takt ends per point, the range 3 ..
    // 6 is split into 3, 4 .. 5 and 6.
    const int start = std::max(from, b * width);
    const int end = std::min(to, b * width + width - 1);
    points_[static_cast<std::size_t>(b)].sum += static_cast<double>(value) * (end - start + 1);
    points_[static_cast<std::size_t>(b)].max = std::max(points_[static_cast<std::size_t>(b)].max, value);
  }
}

// Halves the resolution in place. Point i is built from points 2i and 2i + 1, which never lie
// before i, so no unread point is overwritten. With an odd number the last point has no partner: 5
// points become 3. Sums rather than means are stored, so merging is a plain addition.
void RunMeasures::SeriesAccumulator::Merge() {
  const std::size_t merged = (points_.size() + 1) / 2;
  for (std::size_t i = 0; i < merged; ++i) {
    const std::size_t second = 2 * i + 1;
    const Point first = points_[2 * i];
    points_[i].sum = first.sum + (second < points_.size() ? points_[second].sum : 0.0);
    points_[i].max = std::max(first.max, second < points_.size() ? points_[second].max : 0);
  }
  points_.resize(merged);
  ++shift_;
}

TaktSeries RunMeasures::SeriesAccumulator::Series(int lastTakt) const {
  TaktSeries series;
  const int width = 1 << shift_;
  series.taktsPerPoint = width;
  for (std::size_t b = 0; b < points_.size(); ++b) {
    const int start = static_cast<int>(b) * width;
    if (start > lastTakt) break;
    // The last point may be only partly covered, so its sum is divided by the takt ends that
    // exist: with 4 per point and last takt 9, point 2 covers 8 .. 9 and is divided by 2.
    const int covered = std::min(lastTakt, start + width - 1) - start + 1;
    series.mean.push_back(points_[b].sum / covered);
    series.max.push_back(points_[b].max);
  }
  return series;
}

// ---- levels ----

void RunMeasures::Level::Close(int takt) {
  if (since <= takt - 1) {
    // The old value held at the takt ends since .. takt - 1.
    max = std::max(max, value);
    // Takt end 0 counts for the maximum and the series but not for the area, as averages run over
    // 1 .. T. A value of 3 held since 0 and closed at takt 4 adds 3 * 3 = 9.
    const int first = std::max(since, 1);
    if (takt > first) area += static_cast<long long>(value) * (takt - first);
    if (series != nullptr) series->Hold(value, since, takt - 1);
  }
  since = takt;
}

// Adds the stretch still open since the last change without closing it, so the level can go on
// afterwards.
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
  // Sized once, before any address is taken: the levels keep pointers into this vector, and
  // growing it later would leave them dangling.
  queueSeries_.resize(queues);
  std::size_t queue = 0;
  for (ElementState& state : elements_)
    if (state.kind == kKindOval) state.queue.series = &queueSeries_[queue++];
  inNet_.series = &inNetSeries_;
}


// Token numbers start at 1, so token n sits in slot n - 1. A number outside the known range gives
// null, and the callers skip that event.
RunMeasures::TokenRecord* RunMeasures::RecordOf(int token) {
  if (token < 1 || static_cast<std::size_t>(token) > tokens_.size()) return nullptr;
  return &tokens_[static_cast<std::size_t>(token - 1)];
}

// The takt's events kind after kind (see the header): each token's own events keep their order.
void RunMeasures::EndTakt(int takt) {
  for (const CreatedEvent& event : createdEvents_) {
    // The next number in sequence appends one record. A larger one also fills the gap with blank
    // records that stand on no element.
    if (static_cast<std::size_t>(event.token) == tokens_.size() + 1)
      tokens_.emplace_back();
    else if (static_cast<std::size_t>(event.token) > tokens_.size())
      tokens_.resize(static_cast<std::size_t>(event.token));
    TokenRecord& token = tokens_[static_cast<std::size_t>(event.token - 1)];
    token.created = takt;
    Arrive(token, event.at, takt);
    ++created_;
    inNet_.Set(inNet_.value + 1, takt);
  }
  for (const MovedEvent& event : movedEvents_) {
    TokenRecord* token = RecordOf(event.token);
    if (token == nullptr) continue;
    // Leave comes first because it needs the old element and arrival takt, which Arrive
    // overwrites.
    Leave(*token, takt, false);
    Arrive(*token, event.to, takt);
    if (event.through != kUnmeasured) elements_[static_cast<std::size_t>(event.through)].passages += 1;
  }
  for (const int number : removedEvents_) {
    TokenRecord* token = RecordOf(number);
    if (token == nullptr) continue;
    Leave(*token, takt, true);
    ++removed_;
    inNet_.Set(inNet_.value - 1, takt);
    // Leave does not touch the creation takt, so it can still be read here. A token created at
    // takt 3 and removed at 10 stayed 7.
    const int sojourn = takt - token->created;
    if (sojourn >= 0 && sojourn < kDenseSojourns) {
      if (static_cast<std::size_t>(sojourn) >= shortSojourns_.size())
        shortSojourns_.resize(static_cast<std::size_t>(sojourn) + 1, 0);
      shortSojourns_[static_cast<std::size_t>(sojourn)] += 1;
    } else {
      longSojourns_[sojourn] += 1;
    }
  }
  for (const int transition : passedEvents_)
    if (transition != kUnmeasured) elements_[static_cast<std::size_t>(transition)].passages += 1;
  // Several changes of one counter in a takt are applied in order, so the last value is the one
  // held at the takt end.
  for (const QueueEvent& event : queueEvents_)
    if (event.at != kUnmeasured) elements_[static_cast<std::size_t>(event.at)].queue.Set(event.value, takt);
  createdEvents_.clear();
  movedEvents_.clear();
  removedEvents_.clear();
  passedEvents_.clear();
  queueEvents_.clear();
  completed_ = takt;
}

// The place is recorded even when it is not measured. The token then counts in the net but on no
// element, and the matching Leave returns early.
inline void RunMeasures::Arrive(TokenRecord& token, int at, int takt) {
  token.element = at;
  token.arrived = takt;
  if (at == kUnmeasured) return;
  ElementState& e = elements_[static_cast<std::size_t>(at)];
  e.arrivals += 1;
  e.present.Set(e.present.value + 1, takt);
}

// A stay on the token's element ends: by a departure or a removal.
inline void RunMeasures::Leave(TokenRecord& token, int takt, bool removed) {
  if (token.element == kUnmeasured) return;
  ElementState& e = elements_[static_cast<std::size_t>(token.element)];
  (removed ? e.removals : e.departures) += 1;
  // A token that arrives and leaves within the same takt counts as a stay of 0 takts, which lowers
  // the mean stay.
  const int stay = takt - token.arrived;
  e.staySum += stay;
  e.stayMax = std::max(e.stayMax, stay);
  e.present.Set(e.present.value - 1, takt);
  token.element = kUnmeasured;
}

RunResults RunMeasures::Results() const {
  RunResults r;
  const int t = CompletedTakts();
  // CompletedTakts gives 0 both before and after set-up. This flag tells them apart, so that no
  // maximum or series is reported before takt end 0 exists.
  const bool setUpDone = completed_ >= 0;
  r.takts = t;
  r.created = created_;
  r.removed = removed_;
  r.alive = inNet_.value;
  r.meanInNet = Ratio(inNet_.AreaUpTo(t), t);
  r.maxInNet = setUpDone ? inNet_.MaxUpTo(t) : 0;
  std::map<int, long long> sojourns = longSojourns_;
  // The two stores share no key: the vector holds 0 .. 4095 and the map the rest, so emplace
  // cannot drop a count.
  for (std::size_t takts = 0; takts < shortSojourns_.size(); ++takts)
    if (shortSojourns_[takts] > 0) sojourns.emplace(static_cast<int>(takts), shortSojourns_[takts]);
  r.sojourn = SojournFromCounts(std::move(sojourns));

  // The open stretch is added to a copy. Holding it in the member would count the same takt ends
  // again when the level closes or Results is called once more.
  SeriesAccumulator inNet = inNetSeries_;
  if (setUpDone && inNet_.since <= t) inNet.Hold(inNet_.value, inNet_.since, t);
  if (setUpDone) r.inNet = inNet.Series(t);

  r.elements.reserve(elements_.size());
  for (const ElementState& e : elements_) {
    ElementMeasures m;
    m.name = e.element->Name;
    m.kind = e.kind;
    m.isTransition = e.kind == kKindPerexod;
    m.isQueue = e.kind == kKindOval;
    // Marking elements and transitions hold no tokens, unless a hand-edited net put some there.
    m.holdsTokens = e.kind == kKindCircle || e.kind == kKindKvad || e.kind == kKindOval || e.arrivals > 0;
    m.arrivals = e.arrivals;
    m.departures = e.departures;
    m.removals = e.removals;
    m.presentAtEnd = e.present.value;
    m.meanPresent = Ratio(e.present.AreaUpTo(t), t);
    m.maxPresent = setUpDone ? e.present.MaxUpTo(t) : 0;
    // Tokens still standing on the element are left out, since staySum grows only when a stay
    // ends.
    m.stays = e.departures + e.removals;
    m.meanStay = Ratio(e.staySum, m.stays);
    m.maxStay = e.stayMax;
    m.queueAtEnd = e.queue.value;
    m.meanQueue = Ratio(e.queue.AreaUpTo(t), t);
    m.maxQueue = setUpDone ? e.queue.MaxUpTo(t) : 0;
    m.passages = e.passages;
    m.throughput = Ratio(e.passages, t);
    r.elements.push_back(std::move(m));
    if (e.kind == kKindOval) {
      // Copied for the same reason as the series of the net above.
      SeriesAccumulator queue = *e.queue.series;
      if (setUpDone && e.queue.since <= t) queue.Hold(e.queue.value, e.queue.since, t);
      r.queues.push_back({e.element->Name, setUpDone ? queue.Series(t) : TaktSeries{}});
    }
  }
  return r;
}

}  // namespace kaldo
