// A continuous run of many tokens in the animation view gives the same run as without a view,
// and (for bench/view_vs_headless.sh) how long such a run takes in the view.
#include <QElapsedTimer>
#include <QtTest>
#include <cstdio>
#include <memory>

#include "app/RunForm.h"
#include "model/ModelFile.h"
#include "model/Net.h"
#include "model/Settings.h"
#include "script/Clock.h"
#include "script/UnitText.h"
#include "simulation/RunHeard.h"

using namespace kaldo;

namespace {

// Chains MARK -> OVAL -> PEREXOD -> CIRCLE -> PEREXOD (sink); the first transition holds its
// tokens for `delay` turns, so the queues fill up.
void BuildChains(Net& net, int chains, int delay) {
  // Creates one element under the next free name of its kind and returns that name, because arcs
  // are joined by name and not by pointer.
  auto add = [&](std::string_view kind, int x, int y, int parametr) {
    const std::string name = net.NextName(kind);
    TimageS* e = net.CreateElement(name, x, y, true, false);
    net.LoadPicture(kind, name);
    e->Parametr = parametr;
    return name;
  };
  // Both ends must already exist in the net, so a chain's arcs come after its five elements.
  auto arc = [&](const std::string& a, const std::string& b) {
    net.CreateArc(net.NextName(kArrow), {a, b}, 0, 0, true, 2);
  };
  for (int i = 0; i < chains; ++i) {
    // Rows are 40 apart: chain 0 lies at y = 20 and chain 19 at y = 780. The transitions sit 10
    // higher, at 10 and 770.
    const int y = 40 * i + 20;
    const auto mark = add(kMark, 20, y, 0), queue = add(kOval, 70, y, 0),
               wait = add(kPerexod, 130, y - 10, delay), place = add(kCircle, 170, y, 0),
               sink = add(kPerexod, 230, y - 10, 0);
    arc(mark, queue);
    arc(queue, wait);
    arc(wait, place);
    arc(place, sink);
  }
}

// The part of an element that is compared between two runs. The defaulted equality covers all four
// fields, so a differing name fails as well as a differing count.
struct ElementState {
  std::string name;
  int tag, kolFishek, taktProc;
  bool operator==(const ElementState&) const = default;
};

std::vector<ElementState> StateOf(const Net& net) {
  std::vector<ElementState> state;
  // Keeps the order of the net's list and passes over objects that are not TimageS. Two nets
  // compare equal only if their elements were created in the same order.
  for (const NetObject& o : net.NetList())
    if (auto* e = std::get_if<TimageS*>(&o)) state.push_back({(*e)->Name, (*e)->Tag, (*e)->KolFishek, (*e)->TaktProc});
  return state;
}

RunRequest ContinuousRequest(int takts) {
  RunRequest request;
  request.RunLength = takts;
  request.modelName = "chains";
  request.continuousAtStart = true;
  return request;
}

// Runs the net in a maximised view until the view closes itself; the seconds it took.
double RunInView(Net& net, const UnitSource& unit, int takts, QStringList* lastBanner = nullptr) {
  TRunForm form;
  form.showMaximized();
  // Started after the window is shown, so the measured time covers StartRun and the run up to
  // Closed, but not building the form.
  QElapsedTimer timer;
  timer.start();
  form.StartRun(net, unit, ContinuousRequest(takts));
  QEventLoop loop;
  // Closed is the only thing that ends the loop, so it has to arrive while exec() is running.
  QObject::connect(&form, &TRunForm::Closed, &loop, &QEventLoop::quit);
  loop.exec();
  const double seconds = timer.nsecsElapsed() / 1e9;
  // Read before the form goes out of scope, since the banner belongs to it.
  if (lastBanner != nullptr) *lastBanner = form.BannerLines();
  return seconds;
}

}  // namespace

class RunFormContinuousTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(home_.isValid());
    qputenv("KALDO_HOME", home_.path().toUtf8());
    Settings = DefaultSettings();
  }

  void viewRunEndsInTheSameStateAsARunWithoutView() {
    constexpr int kChains = 20;
    constexpr int kTakts = 60;
    FixedUnitSource unit(UnitTemplate());

    // Each run gets a fresh clock with the same value, so neither starts from a clock the other
    // has used.
    SetClock(std::make_shared<FixedClock>(1000));
    Net plain;
    BuildChains(plain, kChains, 5);
    NullRunView silent;
    TRunHeard headless(plain, unit, silent, ContinuousRequest(kTakts));
    headless.Execute();

    SetClock(std::make_shared<FixedClock>(1000));
    Net shown;
    BuildChains(shown, kChains, 5);
    QStringList banner;
    RunInView(shown, unit, kTakts, &banner);

    QCOMPARE(banner.value(1), QStringLiteral("Прошло: %1").arg(kTakts));
    QVERIFY(StateOf(shown) == StateOf(plain));
  }

  // Used by bench/view_vs_headless.sh under xvfb-run; skipped otherwise.
  void viewRunTime() {
    const QByteArray model = qgetenv("KALDO_VIEW_BENCH_MODEL");
    if (model.isEmpty()) QSKIP("set KALDO_VIEW_BENCH_MODEL and KALDO_VIEW_BENCH_TAKTS");
    // Gives 0 when the variable is unset or not a number, which the next check turns into a
    // failure.
    const int takts = qEnvironmentVariableIntValue("KALDO_VIEW_BENCH_TAKTS");
    QVERIFY(takts > 0);
    SetClock(std::make_shared<FixedClock>(1000));
    Net net;
    NoProgress progress;
    const LoadResult loaded = LoadModelFile(model.toStdString(), net, progress);
    QVERIFY2(loaded.Ok(), loaded.error.c_str());
    // Cuts the last four characters, so "bank.ALF" becomes "bank.ald"; the model's extension must
    // be a dot and three letters.
    const std::string unitPath = model.left(model.size() - 4).toStdString() + ".ald";
    FixedUnitSource unit(ReadUnitText(unitPath).value_or(UnitTemplate()));
    const double seconds = RunInView(net, unit, takts);
    std::printf("view_seconds=%.3f\n", seconds);
    std::fflush(stdout);
  }

 private:
  QTemporaryDir home_;
};

QTEST_MAIN(RunFormContinuousTest)
#include "tst_runform_continuous.moc"
