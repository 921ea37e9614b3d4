#pragma once
// What a run measures: for every element and for the run as a whole, counted from the token
// events the engine reports as they happen (a token created, moved through a transition,
// removed, passing a sink or leaving a generator, a queue counter changed) and taken at the end
// of every takt. Tokens stand on positions, never on transitions: a token waiting out a
// transition's delay waits on the position before it, and a token removed at a sink is removed
// on the position before the sink transition.
//
// The events of a takt count only once the takt is complete (EndTakt): a run that fails in the
// middle of a takt is measured up to its last completed takt. The events are kept by kind until
// then and counted kind after kind (creations, moves, removals, passages, queue counters): a
// token is created before it moves and removed after, what a takt end holds does not depend on
// the order of the changes within the takt, and a queue counter's changes stay in their order. Takt ends are numbered from 0 (the
// end of set-up) to T, the last completed takt; time averages are over the ends 1 .. T, maxima
// over 0 .. T. Every count, sum and average is kept as the run goes, in O(1) per event; nothing
// walks all elements or all tokens per takt. The README's table of measures gives every
// definition.
//
// The engine owns one RunMeasures per run (RunEngine::Measures, TRunHeard::Measures). Results()
// gives them as plain data, keyed by element name, which MeasuresFiles.h writes as JSON and CSV.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "model/Net.h"
#include "simulation/RunView.h"

namespace kaldo {

// A series over takt ends in at most kSeriesPoints points: while a run is short every point is
// one takt; a longer run merges neighbouring points, so point i covers the takt ends
// i * taktsPerPoint .. (i + 1) * taktsPerPoint - 1 (the last one up to the last takt) and holds
// their mean and maximum.
inline constexpr int kSeriesPoints = 2048;

struct TaktSeries {
  int taktsPerPoint = 1;
  std::vector<double> mean;
  std::vector<int> max;
};

// One element's measures, up to the last completed takt.
struct ElementMeasures {
  std::string name;  // Windows-1251
  char kind = 0;     // KindLetter: 'c', 'k', 'o', 'm' or 'p'
  // Which groups of measures apply: tokens stand on it (a position, or any element a
  // hand-edited net put tokens on), it is a queue position, it is a transition.
  bool holdsTokens = false;
  bool isQueue = false;
  bool isTransition = false;

  long long arrivals = 0;    // tokens placed on it by a move or a join, or created on it
  long long departures = 0;  // tokens that moved from it through a transition
  long long removals = 0;    // tokens removed while standing on it
  int presentAtEnd = 0;      // tokens standing on it at the end of the last completed takt
  double meanPresent = 0;    // time average of the tokens standing on it at takt ends 1 .. T
  int maxPresent = 0;        // most tokens standing on it at a takt end 0 .. T
  long long stays = 0;       // departures + removals: the stays that ended
  double meanStay = 0;       // mean takts of the stays that ended (leaving takt - arrival takt)
  int maxStay = 0;
  int queueAtEnd = 0;        // queue positions: the queue counter at the end of the last takt
  double meanQueue = 0;      // its time average over the takt ends 1 .. T
  int maxQueue = 0;          // its maximum at a takt end 0 .. T
  long long passages = 0;    // transitions: tokens that left it onto an output or out of the net
  double throughput = 0;     // passages per takt: passages / T
};

// Token sojourn: removal takt - creation takt, for the tokens removed during the run.
struct SojournMeasures {
  long long count = 0;
  double mean = 0;
  double stddev = 0;  // population standard deviation
  int min = 0;
  int max = 0;
  std::map<int, long long> countsByTakts;  // how many tokens stayed exactly that many takts
};

// The summary of a sojourn distribution (mean, standard deviation, minimum, maximum), for the
// distribution of one run or the merged distributions of several.
SojournMeasures SojournFromCounts(std::map<int, long long> countsByTakts);

// Sojourns from .. to takts (both included) and how many tokens stayed that long.
struct HistogramBin {
  int from = 0;
  int to = 0;
  long long count = 0;
};
inline constexpr int kHistogramBins = 20;
// The distribution in at most `largestBins` bins of equal width (1, 2 or 5 times a power of
// ten takts), the first one starting at a multiple of the width at or below the minimum.
std::vector<HistogramBin> SojournHistogram(const SojournMeasures& sojourn, int largestBins = kHistogramBins);

struct QueueSeries {
  std::string name;  // Windows-1251
  TaktSeries length;
};

struct RunResults {
  int takts = 0;      // completed takts the measures cover (T)
  int runLength = 0;  // takts the run was asked for
  RunEnd end = RunEnd::Completed;
  RunFailureKind failure = RunFailureKind::None;

  long long created = 0;  // tokens created (set-up included)
  long long removed = 0;  // tokens removed
  long long alive = 0;    // tokens in the net at the end of the last completed takt
  double meanInNet = 0;   // time average of the tokens in the net at takt ends 1 .. T
  int maxInNet = 0;       // most tokens in the net at a takt end 0 .. T
  SojournMeasures sojourn;

  std::vector<ElementMeasures> elements;  // the visible elements, in the net's order
  TaktSeries inNet;                       // tokens in the net per takt end
  std::vector<QueueSeries> queues;        // queue lengths per takt end, in the net's order
};

class RunMeasures {
 public:
  // Indexes the net's visible elements once; the net must not change while the run lasts.
  explicit RunMeasures(const Net& net);
  RunMeasures(const RunMeasures&) = delete;
  RunMeasures& operator=(const RunMeasures&) = delete;

  // Off: every event is ignored (for measuring what the measures cost).
  void SetEnabled(bool on) { enabled_ = on; }

  // ---- events, in the order they happen within the current takt ----
  // A token was created standing on `at` (a marking element's, a copy, a starting token).
  void Created(int token, const TimageS& at) {
    if (enabled_) createdEvents_.push_back({token, IndexOf(at)});
  }
  // A token was placed on `to` through the transition `through` (a move or a join's main token).
  void Moved(int token, const TimageS& to, const TimageS& through) {
    if (enabled_) movedEvents_.push_back({token, IndexOf(to), IndexOf(through)});
  }
  // A token was removed where it stood.
  void Removed(int token) {
    if (enabled_) removedEvents_.push_back(token);
  }
  // A token left the net through a sink, or a marking element made one behind its generator.
  void Passed(const TimageS& transition) {
    if (enabled_) passedEvents_.push_back(IndexOf(transition));
  }
  // A queue position's counter now shows `value`.
  void QueueCounted(const TimageS& queue, int value) {
    if (enabled_) queueEvents_.push_back({IndexOf(queue), value});
  }
  // The takt (0: set-up) is complete: its events count.
  void EndTakt(int takt);

  // ---- the state after the last completed takt ----
  int CompletedTakts() const { return std::max(completed_, 0); }
  int InNet() const { return inNet_.value; }
  std::size_t ElementCount() const { return elements_.size(); }
  const TimageS& ElementAt(std::size_t i) const { return *elements_[i].element; }
  char KindAt(std::size_t i) const { return elements_[i].kind; }
  int PresentAt(std::size_t i) const { return elements_[i].present.value; }
  int QueueAt(std::size_t i) const { return elements_[i].queue.value; }

  // Every measure up to the last completed takt. The caller fills in how the run ended.
  RunResults Results() const;

 private:
  struct CreatedEvent {
    int token;
    int at;
  };
  struct MovedEvent {
    int token;
    int to;
    int through;
  };
  struct QueueEvent {
    int at;
    int value;
  };

  // The series of what a level held at takt ends, merged down to kSeriesPoints points.
  class SeriesAccumulator {
   public:
    // `value` held at the takt ends from .. to.
    void Hold(int value, int from, int to);
    TaktSeries Series(int lastTakt) const;

   private:
    void Merge();
    int shift_ = 0;  // a point covers 2^shift_ takt ends
    struct Point {
      double sum = 0.0;  // of the values at the takt ends it covers
      int max = 0;
    };
    std::vector<Point> points_;
  };

  // A count taken at takt ends, kept lazily: the value, the first takt end at which it holds,
  // the sum over the earlier takt ends 1 .. since - 1 and the maximum over 0 .. since - 1.
  struct Level {
    int value = 0;
    int since = 0;
    long long area = 0;
    int max = 0;
    SeriesAccumulator* series = nullptr;
    // Only the first change in a takt closes the value held before it; later ones in the same
    // takt just replace the value.
    void Set(int newValue, int takt) {
      if (since != takt) Close(takt);
      value = newValue;
    }
    void Close(int takt);
    // The area and maximum once the ends up to `lastTakt` are counted.
    long long AreaUpTo(int lastTakt) const;
    int MaxUpTo(int lastTakt) const;
  };

  struct ElementState {
    const TimageS* element = nullptr;
    char kind = 0;
    long long arrivals = 0;
    long long departures = 0;
    long long removals = 0;
    long long staySum = 0;
    int stayMax = 0;
    long long passages = 0;
    Level present;
    Level queue;
  };

  struct TokenRecord {
    int element = -1;  // where it stands; -1 once removed
    int arrived = 0;   // takt it arrived there
    int created = 0;
  };

  // Reached through the element's own index; an element of another net (or none) is not measured.
  int IndexOf(const TimageS& element) const {
    if (element.ElementIndex >= byElementIndex_.size()) return -1;
    const int at = byElementIndex_[element.ElementIndex];
    return at >= 0 && elements_[static_cast<std::size_t>(at)].element == &element ? at : -1;
  }
  void Arrive(TokenRecord& token, int at, int takt);
  void Leave(TokenRecord& token, int takt, bool removed);
  TokenRecord* RecordOf(int token);

  bool enabled_ = true;
  std::vector<ElementState> elements_;
  // By the element's ElementIndex: its place in elements_, or -1 for an element not measured.
  std::vector<int> byElementIndex_;
  // The events of the takt under way, by kind.
  std::vector<CreatedEvent> createdEvents_;
  std::vector<MovedEvent> movedEvents_;
  std::vector<int> removedEvents_;  // the tokens
  std::vector<int> passedEvents_;   // the transitions
  std::vector<QueueEvent> queueEvents_;
  std::vector<TokenRecord> tokens_;
  std::vector<SeriesAccumulator> queueSeries_;  // one per queue position, in the net's order
  SeriesAccumulator inNetSeries_;
  Level inNet_;
  long long created_ = 0;
  long long removed_ = 0;
  // Removed tokens by their sojourn in takts: below kDenseSojourns by index, longer ones in the map.
  static constexpr int kDenseSojourns = 4096;
  std::vector<long long> shortSojourns_;
  std::map<int, long long> longSojourns_;
  int completed_ = -1;  // the last complete takt; -1 while set-up is not
};

}  // namespace kaldo
