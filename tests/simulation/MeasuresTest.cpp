// The measures of a run on small nets whose numbers are worked out by hand, and the collector's
// own rules (levels at takt ends, long series merged, the histogram) on events fed directly.
#include <gtest/gtest.h>

#include <cmath>

#include "simulation/MeasuresFiles.h"
#include "simulation/RunMeasures.h"
#include "TestRunView.h"

namespace kaldo::test {
namespace {

std::string Main(const std::string& element) { return "CreateFishka_One := " + element + ";"; }

const ElementMeasures& Of(const RunResults& r, const std::string& name) {
  for (const ElementMeasures& e : r.elements)
    if (e.name == name) return e;
  static const ElementMeasures none;
  ADD_FAILURE() << "no element " << name;
  return none;
}

// What one element should show; a field left at -1 is not checked.
struct Expected {
  std::string name;
  long long arrivals = -1, departures = -1, removals = -1;
  double meanPresent = -1;
  int maxPresent = -1;
  double meanStay = -1;
  int maxStay = -1;
  double meanQueue = -1;
  long long passages = -1;
  double throughput = -1;
};

void Check(const RunResults& r, const Expected& x) {
  SCOPED_TRACE(x.name);
  const ElementMeasures& e = Of(r, x.name);
  const auto check = [](auto expected, auto actual, const char* what) {
    if (expected >= 0) {
      EXPECT_NEAR(static_cast<double>(actual), static_cast<double>(expected), 1e-9) << what;
    }
  };
  check(x.arrivals, e.arrivals, "arrivals");
  check(x.departures, e.departures, "departures");
  check(x.removals, e.removals, "removals");
  check(x.meanPresent, e.meanPresent, "mean present");
  check(x.maxPresent, e.maxPresent, "max present");
  check(x.meanStay, e.meanStay, "mean stay");
  check(x.maxStay, e.maxStay, "max stay");
  check(x.meanQueue, e.meanQueue, "mean queue");
  check(x.passages, e.passages, "passages");
  check(x.throughput, e.throughput, "throughput");
}

struct RunCheck {
  int takts;
  long long created, removed, alive;
  double meanInNet;
  int maxInNet;
  std::map<int, long long> sojourns;
  double sojournMean, sojournStddev;
};

void Check(const RunResults& r, const RunCheck& x) {
  EXPECT_EQ(r.takts, x.takts);
  EXPECT_EQ(r.created, x.created);
  EXPECT_EQ(r.removed, x.removed);
  EXPECT_EQ(r.alive, x.alive);
  EXPECT_NEAR(r.meanInNet, x.meanInNet, 1e-9);
  EXPECT_EQ(r.maxInNet, x.maxInNet);
  EXPECT_EQ(r.sojourn.countsByTakts, x.sojourns);
  EXPECT_NEAR(r.sojourn.mean, x.sojournMean, 1e-9);
  EXPECT_NEAR(r.sojourn.stddev, x.sojournStddev, 1e-9);
}

// Every element: what arrived is what left, was removed or is still there; the run: what was
// made is what was removed or is still in the net.
void CheckConservation(const RunResults& r) {
  long long present = 0;
  for (const ElementMeasures& e : r.elements) {
    EXPECT_EQ(e.arrivals, e.departures + e.removals + e.presentAtEnd) << e.name;
    present += e.presentAtEnd;
  }
  EXPECT_EQ(r.created, r.removed + r.alive);
  EXPECT_EQ(present, r.alive);
}

// A single server: three clients wait in the queue OVAL1 at the start; the server CIRCLE1 takes
// one at a time and holds it for the sink's delay of 1 (it stands there at two takt ends).
//   takt end      0  1  2  3  4  5  6  7  8
//   queue OVAL1   3  2  2  1  1  0  0  0  0    mean over 1..8: 6/8
//   server        0  1  1  1  1  1  1  0  0    busy fraction: 6/8
//   in the net    3  3  3  2  2  1  1  0  0    mean 12/8
// Client k leaves the queue at takt 2k - 1 and the net at 2k + 1: stays in the queue 1, 3, 5,
// on the server 2 each, sojourns 3, 5, 7.
TEST(Measures, SingleServerQueueGivesTheHandWorkedAveragesAndBusyFraction) {
  RunFixture f;
  auto& queue = f.build.Add(kOval);
  auto& take = f.build.Add(kPerexod, 0);
  auto& server = f.build.Add(kCircle);
  auto& sink = f.build.Add(kPerexod, 1);
  f.build.Add(kMark);
  f.build.Chain({&queue, &take, &server, &sink});
  f.Run(MakeUnit({Main("OVAL1"), Main("OVAL1"), Main("OVAL1")}), 8);
  const RunResults r = f.run->Results();
  Check(r, RunCheck{8, 3, 3, 0, 12.0 / 8, 3, {{3, 1}, {5, 1}, {7, 1}}, 5, std::sqrt(8.0 / 3)});
  Check(r, Expected{.name = "OVAL1", .arrivals = 3, .departures = 3, .removals = 0, .meanPresent = 0.75,
                    .maxPresent = 3, .meanStay = 3, .maxStay = 5, .meanQueue = 0.75});
  Check(r, Expected{.name = "CIRCLE1", .arrivals = 3, .departures = 0, .removals = 3, .meanPresent = 0.75,
                    .maxPresent = 1, .meanStay = 2, .maxStay = 2});
  Check(r, Expected{.name = "PEREXOD1", .passages = 3, .throughput = 3.0 / 8});
  Check(r, Expected{.name = "PEREXOD2", .passages = 3, .throughput = 3.0 / 8});
  EXPECT_EQ(Of(r, "OVAL1").maxQueue, 3);
  ASSERT_EQ(r.queues.size(), 1u);
  EXPECT_EQ(r.queues[0].length.mean, (std::vector<double>{3, 2, 2, 1, 1, 0, 0, 0, 0}));
  EXPECT_EQ(r.inNet.mean, (std::vector<double>{3, 3, 3, 2, 2, 1, 1, 0, 0}));
  CheckConservation(r);
}

// A generator with pauses: MARK1 through PEREXOD1 (delay 2) makes a client at the end of takts
// 3, 6, .., 30; each waits one takt end in the queue, moves to the server at c + 1, stands there
// at the ends c + 1 and c + 2 and leaves at c + 3. In 30 takts: 10 made, 9 gone, the queue holds
// one at 10 of 30 takt ends, the server at 18.
TEST(Measures, GeneratorWithPausesFeedsAtItsRhythm) {
  RunFixture f;
  auto& mark = f.build.Add(kMark);
  auto& generator = f.build.Add(kPerexod, 2);
  auto& queue = f.build.Add(kOval);
  auto& take = f.build.Add(kPerexod, 0);
  auto& server = f.build.Add(kCircle);
  auto& sink = f.build.Add(kPerexod, 1);
  f.build.Chain({&mark, &generator, &queue, &take, &server, &sink});
  f.Run(MakeUnit({}), 30);
  const RunResults r = f.run->Results();
  Check(r, RunCheck{30, 10, 9, 1, (10 + 18) / 30.0, 1, {{3, 9}}, 3, 0});
  Check(r, Expected{.name = "PEREXOD1", .passages = 10, .throughput = 10 / 30.0});
  Check(r, Expected{.name = "OVAL1", .arrivals = 10, .departures = 9, .meanPresent = 10 / 30.0, .maxPresent = 1,
                    .meanStay = 1, .meanQueue = 10 / 30.0});
  Check(r, Expected{.name = "CIRCLE1", .arrivals = 9, .removals = 9, .meanPresent = 18 / 30.0, .meanStay = 2});
  Check(r, Expected{.name = "PEREXOD3", .passages = 9, .throughput = 9 / 30.0});
  CheckConservation(r);
}

// A join: two generators without pause fill CIRCLE1 (IndexMain 1, the main input) and CIRCLE2
// every takt; from takt 2 on, each takt the main token passes PEREXOD1 to CIRCLE3 and the other
// is consumed, and the token on CIRCLE3 leaves through the sink the takt after. In 4 takts:
// tokens 1..8 made; 2, 4, 6 consumed after 1 takt; 1 and 3 leave after 2 takts.
TEST(Measures, JoinConsumesTheOtherInputAndPassesTheMainToken) {
  RunFixture f;
  auto& mark1 = f.build.Add(kMark);
  auto& generator1 = f.build.Add(kPerexod, 0);
  auto& c1 = f.build.Add(kCircle);
  auto& mark2 = f.build.Add(kMark);
  auto& generator2 = f.build.Add(kPerexod, 0);
  auto& c2 = f.build.Add(kCircle);
  auto& join = f.build.Add(kPerexod, 0);
  auto& c3 = f.build.Add(kCircle);
  auto& sink = f.build.Add(kPerexod, 0);
  c1.IndexMain = 1;
  f.build.Chain({&mark1, &generator1, &c1, &join, &c3, &sink});
  f.build.Chain({&mark2, &generator2, &c2, &join});
  f.Run(MakeUnit({}), 4);
  const RunResults r = f.run->Results();
  Check(r, RunCheck{4, 8, 5, 3, 11 / 4.0, 3, {{1, 3}, {2, 2}}, 1.4, std::sqrt(0.24)});
  Check(r, Expected{.name = c1.Name, .arrivals = 4, .departures = 3, .removals = 0, .meanStay = 1});
  Check(r, Expected{.name = c2.Name, .arrivals = 4, .departures = 0, .removals = 3, .meanStay = 1});
  Check(r, Expected{.name = c3.Name, .arrivals = 3, .removals = 2, .meanPresent = 0.75});
  Check(r, Expected{.name = join.Name, .passages = 3, .throughput = 0.75});
  Check(r, Expected{.name = sink.Name, .passages = 2});
  Check(r, Expected{.name = generator1.Name, .passages = 4});
  CheckConservation(r);
}

// Copies of a resolution transition leave it too: one token in, three out.
TEST(Measures, CopiesCountAsPassagesAndAsNewTokens) {
  RunFixture f;
  auto& c1 = f.build.Add(kCircle);
  auto& k1 = f.build.Add(kKvad);
  auto& p1 = f.build.Add(kPerexod, 0, Header("PEREXOD1"));
  std::vector<TimageS*> outs;
  for (int i = 0; i < 3; ++i) outs.push_back(&f.build.Add(kCircle));
  f.build.Add(kMark);
  f.build.Arc(c1, p1);
  f.build.Arc(k1, p1);
  p1.Name2 = k1.Name;
  for (TimageS* out : outs) f.build.Arc(p1, *out);
  f.Run(MakeUnit({Main("CIRCLE1")}, {{Header("PEREXOD1"), {"Install_Position := 2;", "Create_Fishka;"}}}), 1);
  const RunResults r = f.run->Results();
  EXPECT_EQ(r.created, 3);
  Check(r, Expected{.name = "PEREXOD1", .passages = 3});
  for (TimageS* out : outs) Check(r, Expected{.name = out->Name, .arrivals = 1});
  CheckConservation(r);
}

// The takt in which a run fails does not count: token 1 leaves through the sink in takt 1, then
// token 2's arrival at CIRCLE3 fails; the measures stay those of set-up.
TEST(Measures, ARunThatFailsIsMeasuredUpToItsLastCompletedTakt) {
  RunFixture f;
  auto& c1 = f.build.Add(kCircle);
  auto& sink = f.build.Add(kPerexod, 0);
  auto& c2 = f.build.Add(kCircle);
  auto& p2 = f.build.Add(kPerexod, 0);
  auto& c3 = f.build.Add(kCircle, 0, Header("CIRCLE3"));
  f.build.Add(kMark);
  f.build.Chain({&c1, &sink});
  f.build.Chain({&c2, &p2, &c3});
  f.Run(MakeUnit({Main("CIRCLE1"), Main("CIRCLE2")}, {{Header("CIRCLE3"), {"Install_Znak := 7/0;"}}}), 5);
  ASSERT_EQ(f.view.end, RunEnd::ExpressionError);
  const RunResults r = f.run->Results();
  EXPECT_EQ(r.end, RunEnd::ExpressionError);
  Check(r, RunCheck{0, 2, 0, 2, 0, 2, {}, 0, 0});
  Check(r, Expected{.name = "CIRCLE1", .arrivals = 1, .removals = 0, .maxPresent = 1});
  Check(r, Expected{.name = "PEREXOD1", .passages = 0});
  CheckConservation(r);
}

// A run that fails in set-up measures nothing: a token made on the queue, then the second
// starting token's procedure fails.
TEST(Measures, ARunThatFailsInSetUpMeasuresNothing) {
  RunFixture f;
  auto& queue = f.build.Add(kOval);
  auto& p = f.build.Add(kPerexod, 3);
  auto& c = f.build.Add(kCircle, 0, Header("CIRCLE1"));
  f.build.Add(kMark);
  f.build.Chain({&queue, &p, &c});
  f.Run(MakeUnit({Main("OVAL1"), Main("CIRCLE1")}, {{Header("CIRCLE1"), {"Install_Znak := 7/0;"}}}), 5);
  ASSERT_EQ(f.view.end, RunEnd::ExpressionError);
  const RunResults r = f.run->Results();
  Check(r, RunCheck{0, 0, 0, 0, 0, 0, {}, 0, 0});
  Check(r, Expected{.name = "OVAL1", .arrivals = 0, .maxPresent = 0});
  EXPECT_EQ(Of(r, "OVAL1").presentAtEnd, 0);
  EXPECT_EQ(Of(r, "OVAL1").queueAtEnd, 0);
  EXPECT_EQ(f.run->Measures().InNet(), 0);
}

// ---- the collector on events fed by hand ----

struct CollectorFixture {
  Net net;
  NetBuilder build{net};
};

// A level counts the value it holds at every takt end, however often it changes within a takt;
// the maximum is over the takt ends only.
TEST(Measures, LevelsCountTheValueAtEachTaktEnd) {
  CollectorFixture f;
  TimageS& c = f.build.Add(kCircle);
  TimageS& p = f.build.Add(kPerexod);
  TimageS& d = f.build.Add(kCircle);
  RunMeasures m(f.net);
  m.EndTakt(0);
  m.Created(1, c);
  m.Created(2, c);
  m.Removed(2);  // two tokens for a moment, one at the takt's end
  m.EndTakt(1);
  m.EndTakt(2);
  m.Moved(1, d, p);
  m.EndTakt(3);
  const RunResults r = m.Results();
  // c holds 1 at the ends 1 and 2; d holds 1 at the end 3.
  Check(r, Expected{.name = "CIRCLE1", .arrivals = 2, .departures = 1, .removals = 1, .meanPresent = 2 / 3.0,
                    .maxPresent = 1, .meanStay = 1, .maxStay = 2});
  Check(r, Expected{.name = "CIRCLE2", .arrivals = 1, .meanPresent = 1 / 3.0, .maxPresent = 1});
  Check(r, RunCheck{3, 2, 1, 1, 1, 1, {{0, 1}}, 0, 0});
  // Events of a takt not yet complete do not count.
  m.Removed(1);
  EXPECT_EQ(m.Results().removed, 1);
  EXPECT_EQ(m.InNet(), 1);
}

// A long run keeps at most kSeriesPoints points, each the mean and maximum of the takt ends it
// covers.
TEST(Measures, LongSeriesAreMergedIntoPointsOfSeveralTakts) {
  CollectorFixture f;
  TimageS& c = f.build.Add(kCircle);
  RunMeasures m(f.net);
  const int takts = 5 * kSeriesPoints;
  m.EndTakt(0);
  for (int t = 1; t <= takts; ++t) {
    // One token made at every odd takt and removed at the next.
    if (t % 2 == 1)
      m.Created((t + 1) / 2, c);
    else
      m.Removed(t / 2);
    m.EndTakt(t);
  }
  const RunResults r = m.Results();
  EXPECT_EQ(r.inNet.taktsPerPoint, 8);
  ASSERT_EQ(r.inNet.mean.size(), static_cast<std::size_t>(takts / 8 + 1));
  EXPECT_DOUBLE_EQ(r.inNet.mean[0], 0.5);  // ends 0..7: 0 1 0 1 0 1 0 1
  EXPECT_DOUBLE_EQ(r.inNet.mean[1], 0.5);
  EXPECT_EQ(r.inNet.max[1], 1);
  EXPECT_DOUBLE_EQ(r.inNet.mean.back(), 0);  // the last point holds only the end `takts`
  EXPECT_DOUBLE_EQ(r.meanInNet, 0.5);
  EXPECT_EQ(Of(r, "CIRCLE1").stays, takts / 2);
}

TEST(Measures, SojournHistogramUsesBinsOfOneTwoOrFiveTimesAPowerOfTen) {
  const struct {
    std::map<int, long long> counts;
    std::vector<HistogramBin> bins;
  } cases[] = {
      {{}, {}},
      {{{4, 2}}, {{4, 4, 2}}},
      {{{3, 1}, {5, 2}}, {{3, 3, 1}, {4, 4, 0}, {5, 5, 2}}},
      // 0 .. 39 needs bins of 2 takts: 20 of them.
      {{{0, 1}, {39, 1}}, {}},
      // 15 .. 120: bins of 10 from 10 on, the last cut at the maximum.
      {{{15, 3}, {19, 1}, {120, 1}}, {}},
  };
  for (const auto& c : cases) {
    const std::vector<HistogramBin> bins = SojournHistogram(SojournFromCounts(c.counts));
    if (!c.bins.empty() || c.counts.empty()) {
      ASSERT_EQ(bins.size(), c.bins.size());
      for (std::size_t i = 0; i < bins.size(); ++i) {
        EXPECT_EQ(bins[i].from, c.bins[i].from);
        EXPECT_EQ(bins[i].to, c.bins[i].to);
        EXPECT_EQ(bins[i].count, c.bins[i].count);
      }
      continue;
    }
    long long total = 0;
    for (const HistogramBin& bin : bins) total += bin.count;
    EXPECT_LE(bins.size(), static_cast<std::size_t>(kHistogramBins));
    EXPECT_EQ(total, SojournFromCounts(c.counts).count);
    EXPECT_LE(bins.front().from, c.counts.begin()->first);
    EXPECT_EQ(bins.back().to, c.counts.rbegin()->first);
  }
  const auto twenty = SojournHistogram(SojournFromCounts({{0, 1}, {39, 1}}));
  ASSERT_EQ(twenty.size(), 20u);
  EXPECT_EQ(twenty[19].from, 38);
  const auto tens = SojournHistogram(SojournFromCounts({{15, 3}, {19, 1}, {120, 1}}));
  ASSERT_EQ(tens.size(), 12u);
  EXPECT_EQ(tens[0].from, 10);
  EXPECT_EQ(tens[0].count, 4);
  EXPECT_EQ(tens[11].to, 120);
}

TEST(Measures, MeasureTextsAreRoundedToSixPlacesInTheirShortestForm) {
  const std::pair<double, const char*> cases[] = {
      {0, "0"}, {3, "3"}, {2.5, "2.5"}, {2.0 / 3, "0.666667"}, {1.0 / 3, "0.333333"},
      {-0.0000001, "0"}, {12345678.125, "12345678.125"}, {std::nan(""), "0"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(FormatMeasure(value), text) << value;
}

TEST(Measures, RunCsvGoesBesideTheElementTable) {
  const std::pair<const char*, const char*> cases[] = {
      {"out/bank.csv", "out/bank.run.csv"}, {"bank.CSV", "bank.CSV.run.csv"},
      {"dir.csv/x", "dir.csv/x.run.csv"},   {".csv", ".csv.run.csv"},
  };
  for (const auto& [table, run] : cases) EXPECT_EQ(RunCsvPathBeside(table), run) << table;
}

}  // namespace
}  // namespace kaldo::test
