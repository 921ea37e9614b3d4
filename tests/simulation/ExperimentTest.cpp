// Experiments in the core: the experiment file read, the order of the runs and the shards, the
// summary's statistics and Student's t, the runs' table read back, and the runner (any number of
// jobs gives the same records, it tells progress and its end, a cancel keeps only finished runs).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <set>

#include "TestRunView.h"
#include "model/IniFile.h"
#include "model/ModelQueries.h"
#include "simulation/ExperimentRunner.h"
#include "simulation/ExperimentTables.h"
#include "simulation/StudentT.h"

namespace kaldo::test {
namespace {

// Returns the message of ReadExperiment, empty on success. Loading the bytes must succeed even for
// text that is to be refused, so the refusals tested through here come from the reader of the
// experiment and not from the INI parser.
std::string Read(const std::string& text, Experiment& experiment, const std::string& folder = "/models") {
  IniFile file;
  EXPECT_EQ(file.LoadBytes(text), "");
  return ReadExperiment(file, folder, experiment);
}

TEST(ExperimentFile, KeysDefaultsAndPaths) {
  Experiment e;
  ASSERT_EQ(Read("[Experiment]\nModel=bank.ALF\nTakts=100\nReplications=3\nSettings=s/run.ini\n"
                 "[Sweep]\nperexod1.parametr=1, 2 ,3\nFormParametr.KolAtribFishki=0,2\nOVAL1.IndexMain=-1\n",
                 e),
            "");
  // Relative paths are joined to the folder passed in; the absolute model path further down stays
  // as written.
  EXPECT_EQ(e.model, "/models/bank.ALF");
  EXPECT_EQ(e.settings, "/models/s/run.ini");
  EXPECT_EQ(e.takts, 100);
  EXPECT_EQ(e.replications, 3);
  EXPECT_EQ(e.firstClock, 0);
  // Without ClockStep the step is 2^32 divided by the replications and rounded down: 4294967296 /
  // 3 = 1431655765.
  EXPECT_EQ(e.clockStep, 4294967296LL / 3);
  ASSERT_EQ(e.sweep.size(), 3u);
  EXPECT_EQ(e.sweep[0].target, SweepTarget::Parametr);
  // The part after the dot is recognised in any case, but the element keeps the spelling of the
  // file.
  EXPECT_EQ(e.sweep[0].element, "perexod1");
  EXPECT_EQ(e.sweep[0].values, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(e.sweep[1].target, SweepTarget::Setting);
  EXPECT_EQ(e.sweep[1].section, "FormParametr");
  EXPECT_EQ(e.sweep[1].settingKey, "KolAtribFishki");
  EXPECT_EQ(e.sweep[2].target, SweepTarget::IndexMain);

  // ClockStep=4294967296 is accepted because one replication times that step just reaches the
  // limit of 2^32. Reading into the used Experiment must also clear its settings path and sweep.
  ASSERT_EQ(Read("[Experiment]\nModel=/abs/m.ALF\nTakts=1\nReplications=1\nFirstClock=-5\nClockStep=4294967296\n", e),
            "");
  EXPECT_EQ(e.model, "/abs/m.ALF");
  EXPECT_EQ(e.settings, "");
  EXPECT_EQ(e.firstClock, -5);
  EXPECT_TRUE(e.sweep.empty());
}

TEST(ExperimentFile, Refusals) {
  const std::string head = "[Experiment]\nModel=m.ALF\nTakts=10\n";
  struct Case {
    std::string text;
    std::string says;
  };
  const Case cases[] = {
      {head + "Replications=4\nClockStep=1073741825\n", "больше 4294967296"},
      {head + "Replications=1\nClockStep=0\n", "ClockStep"},
      {head + "Replications=1\nFirstClock=1.5\n", "FirstClock"},
      {head + "Replications=1\nTakts=20\n", "второй раз"},
      {head + "Replications=2147483648\n", "Replications"},
      {head + "Replications=1\n[Sweep]\nPEREXOD1.Parametr=1\nperexod1.PARAMETR=2\n", "второй раз"},
      {head + "Replications=1\n[Sweep]\nPEREXOD1=1\n", "ЭЛЕМЕНТ.Parametr"},
      {head + "Replications=1\n[Sweep]\nPEREXOD1.Parametr=\n", "пустое значение"},
      {head + "Replications=1\n[Sweep]\nPEREXOD1.Parametr=2147483648\n", "2147483648"},
      {head + "Replications=1\n[Sweep]\nStatistika.NoSuchKey=1\n", "NoSuchKey"},
      {head + "Replications=1\nthis line is no key\n", "строка 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Experiment e;
    const std::string error = Read(c.text, e);
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

// Two values by three give 6 points. Only the keys and values of the axes are filled in, which is
// enough for a plan; no net is involved.
Experiment TwoAxes(int replications) {
  Experiment e;
  e.takts = 5;
  e.replications = replications;
  e.firstClock = 100;
  e.clockStep = 1000;
  SweepAxis a;
  a.key = "A.Parametr";
  a.values = {"1", "2"};
  SweepAxis b;
  b.key = "B.Parametr";
  b.values = {"x", "y", "z"};
  e.sweep = {a, b};
  return e;
}

TEST(ExperimentPlan, PointsThenReplicationsFirstKeySlowest) {
  // The last axis changes fastest, so a point is (index in A) * 3 + (index in B): point 2 is {"1",
  // "z"} and point 3 moves on to {"2", "x"}.
  const ExperimentPlan plan(TwoAxes(2));
  ASSERT_EQ(plan.PointCount(), 6u);
  ASSERT_EQ(plan.RunCount(), 12u);
  EXPECT_EQ(plan.PointValues(0), (std::vector<std::string>{"1", "x"}));
  EXPECT_EQ(plan.PointValues(2), (std::vector<std::string>{"1", "z"}));
  EXPECT_EQ(plan.PointValues(3), (std::vector<std::string>{"2", "x"}));
  // Runs are numbered from 1, points and replications from 0. Run 8 is the eighth, so 7 / 2 gives
  // point 3 with remainder 1, and its clock starts at 100 + 1 * 1000.
  const PlannedRun run = plan.Run(8);  // point 3 (from 0), replication 1
  EXPECT_EQ(run.point, 3u);
  EXPECT_EQ(run.replication, 1);
  EXPECT_EQ(run.clockStart, 1100);
  EXPECT_EQ(plan.Run(7).clockStart, 100);  // every point starts its replications on the same clocks
}

TEST(ExperimentPlan, ShardsCoverEveryRunOnceInNearlyEqualParts) {
  for (std::size_t runs : {1u, 7u, 12u, 1000u})
    for (std::size_t count : {1u, 2u, 4u, 5u, 13u}) {
      SCOPED_TRACE(std::to_string(runs) + " runs in " + std::to_string(count));
      // `next` is the run number the following shard has to start with; a gap or an overlap
      // between shards breaks the comparison.
      std::size_t next = 1, smallest = runs, largest = 0;
      for (std::size_t i = 1; i <= count; ++i) {
        // With more shards than runs, such as 7 runs in 13, some ranges are empty. They must still
        // start at `next`, so that the chain goes on through them.
        const RunRange range = ShardRange(runs, i, count);
        EXPECT_EQ(range.first, next);
        next = range.first + range.Count();
        smallest = std::min(smallest, range.Count());
        largest = std::max(largest, range.Count());
      }
      EXPECT_EQ(next, runs + 1);
      // For 12 runs in 5 shards this allows only sizes of 2 and 3.
      EXPECT_LE(largest - smallest, 1u);
    }
  struct Case {
    std::string text;
    bool good;
  };
  // The index runs from 1 to the count, the count goes up to 1000000, and the whole text must
  // match: blanks, signs and a third part are refused.
  for (const Case& c : {Case{"1/1", true}, Case{"4/4", true}, Case{"3/1000000", true}, Case{"0/4", false},
                        Case{"5/4", false}, Case{"1/1000001", false}, Case{"1/", false}, Case{"/2", false},
                        Case{"1/2/3", false}, Case{" 1/2", false}, Case{"-1/2", false}, Case{"2", false}})
    EXPECT_EQ(ParseShard(c.text).has_value(), c.good) << c.text;
}

TEST(StudentT, QuantilesAgreeWithTheTables) {
  struct Case {
    double df;
    double t;  // t(0.975, df)
  };
  for (const Case& c : {Case{1, 12.706204736}, Case{2, 4.302652730}, Case{3, 3.182446305}, Case{9, 2.262157163},
                        Case{29, 2.045229642}, Case{1000, 1.962339081}}) {
    EXPECT_NEAR(StudentTQuantile(0.975, c.df), c.t, 1e-8) << c.df;
    // The distribution is checked at the same table value, so the two functions are tested against
    // the table and not merely against each other.
    EXPECT_NEAR(StudentTDistribution(c.t, c.df), 0.975, 1e-9) << c.df;
  }
  // The distribution is symmetric about zero: the lower quantile is the upper one negated, and the
  // median is exactly 0.
  EXPECT_NEAR(StudentTQuantile(0.025, 9), -2.262157163, 1e-8);
  EXPECT_EQ(StudentTQuantile(0.5, 4), 0);
  // Probability 1 has no finite quantile and zero degrees of freedom no distribution; both give
  // NaN instead of an error.
  EXPECT_TRUE(std::isnan(StudentTQuantile(1, 4)));
  EXPECT_TRUE(std::isnan(StudentTQuantile(0.9, 0)));
}

// Point 1 has four completed runs, one without a queue mean; point 2 has one failed and one
// completed run. The error text of run 5 holds a comma, quotes and a line break, which the CSV has
// to quote to read back unchanged.
RunsTable SmallTable() {
  RunsTable t;
  t.columns = {"run", "point", "X.Parametr", "replication", "end", "created", "Q.queue_mean", "error"};
  t.rows = {
      {"1", "1", "5", "0", "completed", "1", "0.5", ""},
      {"2", "1", "5", "1", "completed", "2", "", ""},
      {"3", "1", "5", "2", "completed", "3", "1.5", ""},
      {"4", "1", "5", "3", "completed", "4", "2.5", ""},
      {"5", "2", "6", "0", "expression-error", "9", "9", "Ошибка, \"с кавычками\"\nи строкой"},
      {"6", "2", "6", "1", "completed", "7", "1", ""},
  };
  return t;
}

TEST(ExperimentSummary, MeansDeviationsAndIntervalsOverCompletedRuns) {
  ExperimentSummary s;
  ASSERT_EQ(Summarise(SmallTable(), s), "");
  // In this table the swept key stands between point and replication, and the measures between end
  // and error.
  EXPECT_EQ(s.sweep, (std::vector<std::string>{"X.Parametr"}));
  EXPECT_EQ(s.measures, (std::vector<std::string>{"created", "Q.queue_mean"}));
  ASSERT_EQ(s.points.size(), 2u);
  const MeasureSummary& created = s.points[0].measures[0];
  EXPECT_EQ(created.n, 4u);
  EXPECT_DOUBLE_EQ(created.mean, 2.5);
  ASSERT_TRUE(created.stddev);
  // The sample deviation, divided by n - 1: for 1, 2, 3, 4 the squares about 2.5 add up to 5, and
  // sqrt(5 / 3) = 1.29099.
  EXPECT_NEAR(*created.stddev, 1.2909944487, 1e-9);
  // Half the 95% interval is t(0.975, 3) * s / sqrt(n), with sqrt(4) = 2, about 2.054.
  EXPECT_NEAR(*created.high - created.mean, 3.182446305 * 1.2909944487 / 2, 1e-8);
  EXPECT_NEAR(created.mean - *created.low, *created.high - created.mean, 1e-12);
  EXPECT_EQ(created.min, 1);
  EXPECT_EQ(created.max, 4);
  // An empty cell is no value: three of the four runs have one.
  EXPECT_EQ(s.points[0].measures[1].n, 3u);
  EXPECT_DOUBLE_EQ(s.points[0].measures[1].mean, 1.5);
  // The run that failed is counted in the point's runs, not in its statistics.
  EXPECT_EQ(s.points[1].runs, 2u);
  EXPECT_EQ(s.points[1].n, 1u);
  EXPECT_DOUBLE_EQ(s.points[1].measures[0].mean, 7);
  // A single value has no deviation, so the optional stays empty; test it before use, as is done
  // for point 1.
  EXPECT_FALSE(s.points[1].measures[0].stddev);

  const std::string csv = SummaryCsv(s);
  EXPECT_EQ(csv.substr(0, csv.find("\r\n")), "point,X.Parametr,measure,runs,n,mean,stddev,ci95_low,ci95_high,min,max");
  // Point 2 has 2 runs but n = 1. The deviation and both interval bounds are empty cells here and
  // null in the JSON.
  EXPECT_NE(csv.find("\r\n2,6,created,2,1,7,,,,7,7\r\n"), std::string::npos) << csv;
  const std::string json = SummaryJson(s);
  EXPECT_NE(json.find("\"created\": {\"n\": 1, \"mean\": 7, \"stddev\": null"), std::string::npos) << json;

  RunsTable notOurs;
  notOurs.columns = {"a", "b"};
  EXPECT_NE(Summarise(notOurs, s), "");
}

TEST(RunsCsv, ReadsBackWhatItWrites) {
  const RunsTable table = SmallTable();
  const std::string csv = RunsCsv(table);
  RunsTable back;
  ASSERT_EQ(ReadRunsCsv(csv, back), "");
  EXPECT_EQ(back.columns, table.columns);
  EXPECT_EQ(back.rows, table.rows);
  // Writing the table read back must give the same bytes, so quoting and line ends are compared as
  // well as the cells.
  EXPECT_EQ(RunsCsv(back), csv);

  struct Case {
    std::string text;
    std::string says;
  };
  // In turn: a row with more cells than the header, a quote never closed, and a text without even
  // a header.
  for (const Case& c : {Case{"a,b\r\n1,2,3\r\n", "строка 2"}, Case{"a,b\r\n\"1,2\r\n", "не закрыто"},
                        Case{"", "пуст"}}) {
    EXPECT_NE(ReadRunsCsv(c.text, back).find(c.says), std::string::npos) << c.text;
  }
}

// The random net of the run-clock tests, with a sweep of the generator's next transition.
struct RandomExperiment {
  // The checks here are EXPECT because GoogleTest's ASSERT macros return from the function and
  // cannot be used in a constructor.
  RandomExperiment() {
    NetBuilder build(net);
    auto& mark = build.Add(kMark);
    auto& generator = build.Add(kPerexod, 0, Header("GEN"));
    auto& queue = build.Add(kOval);
    auto& split = build.Add(kPerexod, 1);
    splitName = split.Name;
    build.Arc(mark, generator);
    build.Chain({&generator, &queue, &split});
    for (int desk = 0; desk < 3; ++desk) {
      auto& c = build.Add(kCircle);
      // The three branches after the split end in sinks with delays 1, 2 and 3.
      auto& sink = build.Add(kPerexod, desk + 1);
      build.Chain({&split, &c, &sink});
    }
    // GEN sets its own parameter from a random draw, which lets replications started on different
    // clocks come out differently.
    unit = MakeUnit({}, {{Header("GEN"), {"Install_Parametr := rnd(3);"}}});
    experiment.takts = 200;
    experiment.replications = 6;
    experiment.clockStep = DefaultClockStep(6);
    SweepAxis axis;
    EXPECT_EQ(ReadSweepKey(split.Name + ".Parametr", axis), "");
    EXPECT_EQ(ReadSweepValues("0,3", axis), "");
    experiment.sweep = {axis};
    // Make comes last, once the net, the unit and the experiment are filled in. Two swept values
    // by 6 replications give the 12 runs the tests count on.
    EXPECT_EQ(setup.Make(experiment, net, unit, "", "random"), "");
  }
  Net net;
  std::string splitName;
  UnitText unit;
  Experiment experiment;
  ExperimentSetup setup;
};

// Runs the whole plan and returns the rows in the order the runner keeps them, so comparing two
// results checks order as well as content. The records are read only after Join.
std::vector<std::vector<std::string>> RecordsWith(const ExperimentSetup& setup, int jobs) {
  ExperimentRunner runner(setup, {1, setup.Plan().RunCount()}, jobs);
  EXPECT_EQ(runner.Start(), "");
  runner.Join();
  EXPECT_TRUE(runner.Ended());
  std::vector<std::vector<std::string>> rows;
  for (const RunRecord& record : runner.Records()) rows.push_back(record.fields);
  return rows;
}

TEST(ExperimentRunner, AnyNumberOfJobsGivesTheSameRecords) {
  RandomExperiment random;
  const auto one = RecordsWith(random.setup, 1);
  ASSERT_EQ(one.size(), 12u);
  EXPECT_EQ(RecordsWith(random.setup, 5), one);
  // 64 jobs are more than the 12 runs, so some have nothing to do.
  EXPECT_EQ(RecordsWith(random.setup, 64), one);
  // One run on its own gives its row of the experiment.
  EXPECT_EQ(random.setup.Run(8).fields, one[7]);
  // The replications differ, and so do the points.
  std::set<std::string> created;
  const std::size_t column = 9;  // after run, point, the key, replication, three clock columns and takts, run_length
  // Guards the fixed index: if the columns shift, the test stops here instead of comparing another
  // measure.
  ASSERT_EQ(random.setup.Columns()[column + 1], "created");
  for (const auto& row : one) created.insert(row[column + 1]);
  // There are two points, so if the replications of a point were alike there could be at most two
  // different counts.
  EXPECT_GT(created.size(), 2u);
}

TEST(ExperimentRunner, TellsProgressAndItsEndAndKeepsOnlyFinishedRunsAfterACancel) {
  RandomExperiment random;
  std::atomic<std::size_t> told{0}, last{0};
  std::atomic<int> ended{0};
  {
    // The range includes both ends: runs 3 to 10 are 8, and progress counts these 8 and not the 12
    // of the plan.
    ExperimentRunner runner(random.setup, {3, 10}, 3);
    runner.SetProgress([&](std::size_t done, std::size_t total) {
      EXPECT_EQ(total, 8u);
      ++told;
      last = std::max<std::size_t>(last, done);
    });
    runner.SetEnded([&] { ++ended; });
    ASSERT_EQ(runner.Start(), "");
    runner.Join();
    EXPECT_EQ(told.load(), 8u);
    EXPECT_EQ(last.load(), 8u);
    EXPECT_EQ(ended.load(), 1);
    const std::vector<RunRecord> records = runner.Records();
    ASSERT_EQ(records.size(), 8u);
    // Three jobs may finish out of order, yet the records are expected to begin with the lowest
    // run number and end with the highest.
    EXPECT_EQ(records.front().number, 3u);
    EXPECT_EQ(records.back().number, 10u);
  }

  // Long runs, cancelled once two are done: those kept ran every takt.
  random.experiment.takts = 2'000'000;
  random.experiment.replications = 40;
  // The step has to follow the number of replications, since their product may not exceed 2^32.
  random.experiment.clockStep = DefaultClockStep(40);
  // `random.setup` was made from the shorter experiment, so the changed one needs a setup of its
  // own.
  ExperimentSetup setup;
  ASSERT_EQ(setup.Make(random.experiment, random.net, random.unit, "", "random"), "");
  ended = 0;
  ExperimentRunner runner(setup, {1, setup.Plan().RunCount()}, 2);
  runner.SetEnded([&] { ++ended; });
  ASSERT_EQ(runner.Start(), "");
  runner.Cancel();
  // Join is needed after a cancel too: only then are the end callback counted and the records
  // final.
  runner.Join();
  EXPECT_TRUE(runner.Cancelled());
  EXPECT_EQ(ended.load(), 1);
  // Two points by 40 replications make 80 runs; fewer records show that the cancel cut the
  // experiment short.
  EXPECT_LT(runner.Records().size(), 80u);
  for (const RunRecord& record : runner.Records()) EXPECT_TRUE(record.completed);
}

TEST(ExperimentSetup, SweptSettingsAndElementsReachTheirRuns) {
  RandomExperiment random;
  Experiment e = random.experiment;
  SweepAxis attributes;
  ASSERT_EQ(ReadSweepKey("FormParametr.KolAtribFishki", attributes), "");
  ASSERT_EQ(ReadSweepValues("1,3", attributes), "");
  // The added axis is the last and so the fastest: points 0 to 3 are (0, 1), (0, 3), (3, 1) and
  // (3, 3) as the split's Parametr and KolAtribFishki.
  e.sweep.push_back(attributes);
  ExperimentSetup setup;
  IniFile settings;
  // 7 is not among the swept values, so finding 1 and 3 below shows that the sweep overrides the
  // settings text.
  settings.WriteString("FormParametr", "KolAtribFishki", "7");
  settings.WriteString("Statistika", "Start_Stat", "1");
  ASSERT_EQ(setup.Make(e, random.net, random.unit, settings.SaveBytes(), "random"), "");
  EXPECT_EQ(setup.PointSettings(0).KolAtribFishki, 1);
  EXPECT_EQ(setup.PointSettings(3).KolAtribFishki, 3);
  EXPECT_FALSE(setup.PointSettings(0).Start_Stat);  // an experiment's runs keep no statistics file
  Net net;
  setup.MakeNet(2, net);  // split's Parametr 3
  EXPECT_EQ(FindElement(net, random.splitName)->Parametr, 3);

  Experiment missing = random.experiment;
  // Reading the key succeeds because no net is at hand there; the unknown element is refused only
  // by Make, which names it.
  ASSERT_EQ(ReadSweepKey("PEREXOD99.IndexMain", missing.sweep[0]), "");
  EXPECT_NE(setup.Make(missing, random.net, random.unit, "", "random").find("PEREXOD99"), std::string::npos);
}

}  // namespace
}  // namespace kaldo::test
