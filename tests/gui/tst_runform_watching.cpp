// Watching a run in the animation view with real keys and clicks: the speed of continuous
// running (+ and -) seen on a pace clock the test holds, the state line in every state, the
// details of a clicked token and element, earlier takts (PgUp, PgDn) compared with the headless
// trace of the same run, the view kept open after the last takt, and the settings dialog's
// controls for them. scripts/sanitizers.sh runs this under ThreadSanitizer too.
#include <QCheckBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <chrono>
#include <map>
#include <memory>

#include "RunTestNets.h"
#include "app/ModelDocument.h"
#include "app/OpenModel.h"
#include "app/RunForm.h"
#include "app/SetupForm.h"
#include "model/IniFile.h"
#include "model/ModelFile.h"
#include "model/ModelQueries.h"
#include "model/Settings.h"
#include "model/TextEncoding.h"
#include "script/Clock.h"
#include "script/UnitText.h"
#include "simulation/ManualPaceClock.h"

using namespace kaldo;
using namespace kaldo::test;
using namespace std::chrono_literals;

namespace {

// The headless traces (see CMakeLists.txt): kaldo-cli --clock KALDO_TRACE_CLOCK run with
// --takts KALDO_TRACE_TAKTS of each example.
constexpr std::int64_t kClockStart = KALDO_TRACE_CLOCK;  // the random generator's clock
constexpr int kTracedTakts = KALDO_TRACE_TAKTS;

QString Utf8(std::string_view cp1251) { return QString::fromStdString(Cp1251ToUtf8(std::string(cp1251))); }

// An example model, read as kaldo-cli reads it, with its settings file when it has one.
struct Example {
  Net net;
  UnitText lines;
  QString name;
  QString settings;
  explicit Example(const QString& exampleName) : name(exampleName) {
    const QString base = QStringLiteral(KALDO_EXAMPLES "/") + name;
    NoProgress progress;
    const LoadResult loaded = LoadModelFile((base + QStringLiteral(".ALF")).toStdString(), net, progress);
    if (!loaded.Ok()) qFatal("%s", loaded.error.c_str());
    lines = ReadUnitText((base + QStringLiteral(".ald")).toStdString()).value_or(UnitText{});
    if (QFile::exists(base + QStringLiteral(".ini"))) settings = base + QStringLiteral(".ini");
  }
  // The process-wide settings as `kaldo-cli run --settings` takes them.
  void ApplySettings() const {
    Settings = DefaultSettings();
    if (settings.isEmpty()) return;
    IniFile file;
    if (!file.LoadFile(settings.toStdString()).empty()) qFatal("settings of the example");
    PlainEditorValues editor = DefaultEditorValues();
    ReadValues(file, editor, Settings);
  }
};

// The headless trace of the example's run: one JSON object per takt (0 is the set-up), with
// every token and element, as `kaldo-cli --clock MS run MODEL --takts N --trace FILE` writes it.
std::map<int, QJsonObject> HeadlessTrace(const QString& name) {
  QFile file(QStringLiteral(KALDO_TRACES "/") + name + QStringLiteral(".jsonl"));
  if (!file.open(QIODevice::ReadOnly)) qFatal("no trace of %s", qPrintable(name));
  std::map<int, QJsonObject> lines;
  for (const QByteArray& line : file.readAll().split('\n')) {
    const QJsonObject object = QJsonDocument::fromJson(line).object();
    if (object.contains(QStringLiteral("tokens"))) lines[object.value(QStringLiteral("takt")).toInt()] = object;
  }
  return lines;
}

// Where the trace and the snapshot the view shows differ; "" when they hold the same.
QString Difference(const TaktSnapshot& shown, const std::vector<RunElement>& elements, const QJsonObject& traced) {
  const QJsonArray tokens = traced.value(QStringLiteral("tokens")).toArray();
  if (shown.TokenCount() != tokens.size()) return QStringLiteral("token count");
  std::size_t visible = 0;
  for (const QJsonValue& value : tokens) {
    const QJsonObject t = value.toObject();
    const int number = t.value(QStringLiteral("NomerCompon")).toInt();
    const std::optional<TokenFields> f = shown.FindToken(number);
    if (!t.value(QStringLiteral("Visible")).toBool()) {
      if (f) return QStringLiteral("token %1 is removed in the trace").arg(number);
      continue;
    }
    ++visible;
    if (!f) return QStringLiteral("token %1 is missing").arg(number);
    QJsonArray atrib;
    for (std::string_view a : f->Atrib) atrib.append(Utf8(a));
    const bool same = Utf8(f->NamePosicii) == t.value(QStringLiteral("NamePosicii")).toString() &&
                      f->Zadergka == t.value(QStringLiteral("Zadergka")).toInt() &&
                      f->SumZader == t.value(QStringLiteral("SumZader")).toInt() &&
                      f->Znashenie == t.value(QStringLiteral("Znashenie")).toInt() &&
                      f->TaktProc == t.value(QStringLiteral("TaktProc")).toInt() &&
                      Utf8(f->SizeFishka) == t.value(QStringLiteral("SizeFishka")).toString() &&
                      Utf8(f->AdressExit) == t.value(QStringLiteral("AdressExit")).toString() &&
                      atrib == t.value(QStringLiteral("Atrib")).toArray();
    if (!same) return QStringLiteral("token %1 differs").arg(number);
  }
  if (visible != shown.VisibleCount()) return QStringLiteral("visible tokens");
  const QJsonArray traceElements = traced.value(QStringLiteral("elements")).toArray();
  if (static_cast<std::size_t>(traceElements.size()) != elements.size()) return QStringLiteral("element count");
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const QJsonObject e = traceElements[static_cast<qsizetype>(i)].toObject();
    const ElementRunFields& f = shown.Elements()[i];
    const bool same = Utf8(elements[i].Name) == e.value(QStringLiteral("Name")).toString() &&
                      f.KolFishek == e.value(QStringLiteral("KolFishek")).toInt() &&
                      f.Tag == e.value(QStringLiteral("Tag")).toInt() &&
                      f.TaktProc == e.value(QStringLiteral("TaktProc")).toInt() &&
                      f.Parametr == e.value(QStringLiteral("Parametr")).toInt() &&
                      f.IndexMain == e.value(QStringLiteral("IndexMain")).toInt();
    if (!same) return QStringLiteral("element %1 differs").arg(Utf8(elements[i].Name));
  }
  return {};
}

// Label and value of each "label: value" line of the details panel, after its title.
std::map<QString, QString> DetailValues(const QStringList& lines) {
  std::map<QString, QString> values;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const qsizetype colon = lines[i].indexOf(QStringLiteral(": "));
    values[lines[i].left(colon)] = lines[i].mid(colon + 2);
  }
  return values;
}

QJsonObject TracedToken(const QJsonObject& line, int number) {
  for (const QJsonValue& t : line.value(QStringLiteral("tokens")).toArray())
    if (t.toObject().value(QStringLiteral("NomerCompon")).toInt() == number) return t.toObject();
  return {};
}

QJsonObject TracedElement(const QJsonObject& line, const QString& name) {
  for (const QJsonValue& e : line.value(QStringLiteral("elements")).toArray())
    if (e.toObject().value(QStringLiteral("Name")).toString() == name) return e.toObject();
  return {};
}

QString Int(const QJsonObject& object, const char* key) { return QString::number(object.value(QLatin1String(key)).toInt()); }

RunRequest Request(int takts, std::shared_ptr<PaceClock> pace = nullptr) {
  RunRequest request;
  request.RunLength = takts;
  request.modelName = "watching";
  request.paceClock = std::move(pace);
  return request;
}

void WaitForPause(TRunForm& form, int beforeTakt) { QTRY_COMPARE(form.PausedBeforeTakt(), beforeTakt); }

// Steps `takts` takts with Space from the start, waiting for each.
void StepTakts(TRunForm& form, int takts) {
  for (int takt = 1; takt <= takts; ++takt) {
    WaitForPause(form, takt);
    QTest::keyClick(&form, Qt::Key_Space);
  }
  WaitForPause(form, takts + 1);
}

}  // namespace

class RunFormWatchingTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(home_.isValid());
    qputenv("KALDO_HOME", home_.path().toUtf8());
  }

  void init() {
    Settings = DefaultSettings();
    SetClock(std::make_shared<FixedClock>(kClockStart));
  }

  // + and - go through the speed steps; each change counts for the wait under way, from the same
  // takt start, and is what the settings keep.
  void speedKeysChangeTheTimeBetweenTakts() {
    Bank bank(2);
    FixedUnitSource unit(UnitTemplate());
    auto pace = std::make_shared<ManualPaceClock>(ManualPaceClock::Mode::Held);
    TRunForm form;
    form.StartRun(bank.net, unit, Request(50, pace));
    form.show();
    WaitForPause(form, 1);
    QVERIFY(form.StateLine().endsWith(QStringLiteral("Скорость: без ограничения")));
    for (int i = 0; i < 3; ++i) QTest::keyClick(&form, Qt::Key_Minus);  // no limit, 1000, 500, 200
    QCOMPARE(form.TaktsPerSecond(), 200);
    QCOMPARE(Settings.Extensions.RunSpeed, 200);
    QVERIFY(form.StateLine().endsWith(QStringLiteral("Скорость: 200 такт/с")));

    QTest::keyClick(&form, Qt::Key_F3);
    QTest::keyClick(&form, Qt::Key_Space);  // takt 1 at once, then 5 ms a takt
    QTRY_COMPARE(pace->Waits(), 1);
    QCOMPARE(pace->Deadline(), 5ms);
    QTest::keyClick(&form, Qt::Key_Minus);  // 100 a second: the takt under way waits 10 ms
    QTRY_COMPARE(pace->Waits(), 2);
    QCOMPARE(pace->Deadline(), 10ms);
    pace->Advance(10ms);
    QTRY_COMPARE(pace->Waits(), 3);
    QCOMPARE(pace->Deadline(), 20ms);  // takt 2 began at 10 ms
    QTest::keyClick(&form, Qt::Key_Plus);
    QTRY_COMPARE(pace->Waits(), 4);
    QCOMPARE(pace->Deadline(), 15ms);
    QTest::keyClick(&form, Qt::Key_Equal);  // "+" without Shift: 500 a second
    QTRY_COMPARE(pace->Waits(), 5);
    QCOMPARE(pace->Deadline(), 12ms);
    pace->Advance(2ms);
    QTRY_COMPARE(pace->Waits(), 6);
    QCOMPARE(pace->Deadline(), 14ms);
    QCOMPARE(Settings.Extensions.RunSpeed, 500);
    QCOMPARE(form.Run()->CurrentTakt(), 3);
    QTRY_VERIFY(form.StateLine().startsWith(QStringLiteral("Идёт прогон · такт 3 из 50")));

    // F3 ends the wait for the pace at once, and the run pauses (at no limit the run would not
    // wait for the view, and could end before the key). The fastest and the slowest steps stay
    // where they are.
    QTest::keyClick(&form, Qt::Key_F3);
    QTRY_COMPARE(form.PausedBeforeTakt(), 4);
    for (int i = 0; i < 3; ++i) QTest::keyClick(&form, Qt::Key_Plus);
    QCOMPARE(form.TaktsPerSecond(), 0);
    for (int i = 0; i < 12; ++i) QTest::keyClick(&form, Qt::Key_Minus);
    QCOMPARE(form.TaktsPerSecond(), 1);
    QTest::keyClick(&form, Qt::Key_Escape);
    QTRY_VERIFY(!form.isVisible());
  }

  // At one takt a second, on a clock that never moves, the run waits for its next takt: every
  // key acts at once.
  void keysAnswerAtOnceWhileTheRunWaitsForItsTime_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Esc") << int(Qt::Key_Escape);
    QTest::newRow("F11") << int(Qt::Key_F11);
    QTest::newRow("F3") << int(Qt::Key_F3);
    QTest::newRow("Space") << int(Qt::Key_Space);
  }
  void keysAnswerAtOnceWhileTheRunWaitsForItsTime() {
    QFETCH(int, key);
    Settings.Extensions.RunSpeed = 1;
    Bank bank(2);
    FixedUnitSource unit(UnitTemplate());
    auto pace = std::make_shared<ManualPaceClock>(ManualPaceClock::Mode::Held);
    TRunForm form;
    RunRequest request = Request(50, pace);
    request.continuousAtStart = true;
    form.StartRun(bank.net, unit, request);
    form.show();
    QTRY_COMPARE(pace->Waits(), 1);
    QCOMPARE(pace->Deadline(), 1s);
    QTRY_VERIFY(form.StateLine().startsWith(QStringLiteral("Идёт прогон · такт 1 из 50")));
    QTest::keyClick(&form, Qt::Key(key));
    switch (key) {
      case Qt::Key_Escape:
      case Qt::Key_F11:
        QTRY_VERIFY(!form.isVisible());
        QCOMPARE(form.StateLine(), QStringLiteral("Остановлен пользователем · такт 1 из 50 · фишек в сети: 1 · "
                                                 "Скорость: 1 такт/с"));
        break;
      case Qt::Key_F3:
        WaitForPause(form, 2);  // continuous running off: the run pauses before takt 2
        QTRY_VERIFY(form.StateLine().startsWith(QStringLiteral("Пауза · такт 1 из 50")));
        break;
      case Qt::Key_Space:
        QTRY_COMPARE(pace->Waits(), 2);  // takt 2 began at once
        QCOMPARE(form.Run()->CurrentTakt(), 2);
        QCOMPARE(pace->Deadline(), 1s);
        break;
    }
    QCOMPARE(pace->Elapsed(), 0ns);
    form.close();
    QTRY_VERIFY(!form.isVisible());
  }

  void stateLineShowsEachState_data() {
    QTest::addColumn<QString>("state");
    QTest::newRow("paused") << QStringLiteral("Пауза · такт 2 из 5 · фишек в сети: 2 · Скорость: без ограничения");
    QTest::newRow("running") << QStringLiteral("Идёт прогон · такт 1 из 5 · фишек в сети: 1 · Скорость: 1 такт/с");
    QTest::newRow("finished") << QStringLiteral("Завершён · такт 5 из 5 · фишек в сети: 4 · Скорость: без ограничения");
    QTest::newRow("stopped") << QStringLiteral("Остановлен пользователем · такт 2 из 5 · фишек в сети: 2 · "
                                               "Скорость: без ограничения");
    QTest::newRow("error") << QStringLiteral("Прерван ошибкой · такт 2 из 5 · фишек в сети: 1 · "
                                             "Скорость: без ограничения");
  }
  void stateLineShowsEachState() {
    QFETCH(QString, state);
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    Bank bank(2);
    UnitText lines = UnitTemplate();
    if (tag == QStringLiteral("error")) {
      // The first customer reaching the hall (in takt 2) meets a division by zero.
      bank.hall->ProcNameOnChange = "Procedure CIRCLE1OnChange(NameComponent:TComponent);";
      lines = {"Unit broken;", "interface", "Procedure Main(N_Perexoda: integer; Name_Vishka: stroka);",
               "Procedure CIRCLE1OnChange(NameComponent:TComponent);", "implementation",
               "Procedure Main(N_Perexoda: integer; Name_Vishka: stroka);", "{", "};",
               "Procedure CIRCLE1OnChange(NameComponent:TComponent);", "{", "Install_Znak := 7/0;", "};", "end."};
    }
    FixedUnitSource unit(lines);
    auto pace = std::make_shared<ManualPaceClock>(ManualPaceClock::Mode::Held);
    if (tag == QStringLiteral("running")) Settings.Extensions.RunSpeed = 1;
    Settings.Extensions.KeepViewOpen = tag == QStringLiteral("finished");
    TRunForm form;
    RunRequest request = Request(5, pace);
    request.continuousAtStart = tag == QStringLiteral("running") || tag == QStringLiteral("finished");
    if (tag == QStringLiteral("error")) bank.clerk->Parametr = 0;  // straight to the hall
    form.StartRun(bank.net, unit, request);
    form.show();
    if (tag == QStringLiteral("paused") || tag == QStringLiteral("stopped") || tag == QStringLiteral("error")) {
      StepTakts(form, tag == QStringLiteral("error") ? 1 : 2);
      if (tag == QStringLiteral("stopped")) QTest::keyClick(&form, Qt::Key_Escape);
      if (tag == QStringLiteral("error")) QTest::keyClick(&form, Qt::Key_Space);
    }
    if (tag == QStringLiteral("running")) QTRY_COMPARE(pace->Waits(), 1);
    QTRY_COMPARE(form.StateLine(), state);
    const bool open = tag != QStringLiteral("stopped");
    QCOMPARE(form.isVisible(), open);
    if (tag == QStringLiteral("error")) {
      QVERIFY(form.StateLines().value(1).contains(QStringLiteral("Esc")));
      QVERIFY(form.ErrorText().contains(QStringLiteral("CIRCLE1OnChange")));
    }
    if (open) {
      QTest::keyClick(&form, Qt::Key_Escape);
      QTRY_VERIFY(!form.isVisible());
    }
  }

  // A click on a token shows its fields, a second click on the same stack the token under it,
  // a click beside the tokens the element's run fields, and a click on nothing hides the panel.
  // The values are those of the headless trace of the same run; the panel then follows its
  // token from takt to takt.
  void clickShowsTheDetailsOfATokenAndOfAnElement() {
    Example bank(QStringLiteral("bank"));
    bank.ApplySettings();
    const std::map<int, QJsonObject> trace = HeadlessTrace(bank.name);
    FixedUnitSource unit(bank.lines);
    TRunForm form;
    form.resize(900, 600);
    form.StartRun(bank.net, unit, Request(kTracedTakts));
    form.show();
    StepTakts(form, 8);
    const TimageS* queue = FindElement(bank.net, "OVAL1");
    // The queue's tokens, the highest number (drawn on top) first.
    std::vector<int> stack;
    for (const QJsonValue& t : trace.at(8).value(QStringLiteral("tokens")).toArray())
      if (t.toObject().value(QStringLiteral("Visible")).toBool() &&
          t.toObject().value(QStringLiteral("NamePosicii")).toString() == QStringLiteral("OVAL1"))
        stack.insert(stack.begin(), t.toObject().value(QStringLiteral("NomerCompon")).toInt());
    QVERIFY2(stack.size() >= 2, "the queue should hold two customers or more by takt 8");
    QTRY_VERIFY(form.TokenRect(stack.front()).has_value());
    const QPoint onStack = form.TokenRect(stack.front())->center();

    for (const int number : {stack[0], stack[1]}) {
      QTest::mouseClick(form.viewport(), Qt::LeftButton, {}, onStack);
      const QStringList lines = form.DetailsLines();
      QCOMPARE(lines.value(0), QStringLiteral("Фишка %1, такт 8").arg(number));
      const QJsonObject t = TracedToken(trace.at(8), number);
      const std::map<QString, QString> expected = {
          {QStringLiteral("Номер (NomerCompon)"), QString::number(number)},
          {QStringLiteral("Стоит на (NamePosicii)"), t.value(QStringLiteral("NamePosicii")).toString()},
          {QStringLiteral("Задержка (Zadergka)"), Int(t, "Zadergka")},
          {QStringLiteral("Всего ждала (SumZader)"), Int(t, "SumZader")},
          {QStringLiteral("Выбор выхода (Znashenie)"), Int(t, "Znashenie")},
          {QStringLiteral("Такт перемещения (TaktProc)"), Int(t, "TaktProc")},
          {QStringLiteral("Размер (SizeFishka)"), t.value(QStringLiteral("SizeFishka")).toString()},
          {QStringLiteral("Откуда (AdressExit)"), t.value(QStringLiteral("AdressExit")).toString()},
          {QStringLiteral("Атрибуты (Atrib)"), QStringLiteral("[0] ") + t.value(QStringLiteral("Atrib")).toArray()[0].toString()},
      };
      QCOMPARE(DetailValues(lines), expected);
    }

    QTest::mouseClick(form.viewport(), Qt::LeftButton, {}, QPoint(queue->Left + 2, queue->Top + queue->Height / 2));
    QCOMPARE(form.DetailsLines().value(0), QStringLiteral("Очередь OVAL1, такт 8"));
    const QJsonObject e = TracedElement(trace.at(8), QStringLiteral("OVAL1"));
    const std::map<QString, QString> element = {
        {QStringLiteral("Фишек (KolFishek)"), Int(e, "KolFishek")},
        {QStringLiteral("Счётчик очереди (Tag)"), Int(e, "Tag")},
        {QStringLiteral("Такт перемещения (TaktProc)"), Int(e, "TaktProc")},
        {QStringLiteral("Параметр (Parametr)"), Int(e, "Parametr")},
        {QStringLiteral("Главный вход (IndexMain)"), Int(e, "IndexMain")},
        {QStringLiteral("Длина очереди"), QString::number(stack.size())},
    };
    QCOMPARE(DetailValues(form.DetailsLines()), element);
    QVERIFY(form.DetailsRect().top() > queue->Top + queue->Height);  // under the queue, not over the net's path

    QTest::mouseClick(form.viewport(), Qt::LeftButton, {}, QPoint(700, 500));
    QVERIFY(form.DetailsLines().isEmpty());

    // The lowest-numbered customer of the queue is served first: follow it until it has left.
    const int first = stack.back();
    for (std::size_t click = 0; click < stack.size(); ++click) {
      QTest::mouseClick(form.viewport(), Qt::LeftButton, {}, onStack);
      if (form.DetailsLines().value(0) == QStringLiteral("Фишка %1, такт 8").arg(first)) break;
    }
    QCOMPARE(form.DetailsLines().value(0), QStringLiteral("Фишка %1, такт 8").arg(first));
    const QRect placeAt8 = form.DetailsRect();
    bool moved = false;
    for (int takt = 9; takt <= 11; ++takt) {
      QTest::keyClick(&form, Qt::Key_Space);
      WaitForPause(form, takt + 1);
      const QJsonObject t = TracedToken(trace.at(takt), first);
      QTRY_VERIFY(form.DetailsLines().value(0).endsWith(QStringLiteral(", такт %1").arg(takt)) ||
                  form.DetailsLines().value(0).endsWith(QStringLiteral("на такте %1").arg(takt)));
      if (t.value(QStringLiteral("Visible")).toBool()) {
        QCOMPARE(DetailValues(form.DetailsLines()).at(QStringLiteral("Стоит на (NamePosicii)")),
                 t.value(QStringLiteral("NamePosicii")).toString());
        if (t.value(QStringLiteral("NamePosicii")).toString() != QStringLiteral("OVAL1")) {
          moved = true;
          QVERIFY(form.DetailsRect().left() > placeAt8.left());  // beside the token where it went
        }
      } else {
        QCOMPARE(form.DetailsLines(), QStringList{QStringLiteral("Фишка %1: нет в сети на такте %2").arg(first).arg(takt)});
      }
    }
    QVERIFY2(moved, "the first customer should have reached the hall");
    QTest::keyClick(&form, Qt::Key_Escape);
    QTRY_VERIFY(!form.isVisible());
  }

  // PgUp and PgDn while paused show earlier takts exactly as the headless run of the same model
  // with the same clock traced them: the tokens drawn, the queue counters, the banner. Nothing
  // of the run changes: it goes on afterwards, and after its last takt (the view kept open)
  // ends where the trace ends.
  void steppingBackShowsTheRecordedTaktsExactly_data() {
    QTest::addColumn<QString>("model");
    for (const char* name : {"bank", "router", "assembly", "attributes"}) QTest::newRow(name) << QString::fromLatin1(name);
  }
  void steppingBackShowsTheRecordedTaktsExactly() {
    QFETCH(QString, model);
    constexpr int kTakts = kTracedTakts;
    constexpr int kPausedAt = 12;
    Example example(model);
    QTemporaryDir dir;
    const std::map<int, QJsonObject> trace = HeadlessTrace(example.name);
    QCOMPARE(trace.size(), std::size_t{kTakts + 1});
    example.ApplySettings();
    Settings.Extensions.KeepViewOpen = true;
    SetClock(std::make_shared<FixedClock>(kClockStart));
    FixedUnitSource unit(example.lines);
    TRunForm form;
    form.resize(1200, 800);
    RunRequest request = Request(kTakts);
    request.statisticsPath = dir.filePath(QStringLiteral("view-stat.txt")).toStdString();
    form.StartRun(example.net, unit, request);
    form.show();
    StepTakts(form, kPausedAt);
    const RunHistory& history = *form.Run()->History();

    // What is drawn: every token of the trace centred on its element, or not at all; every queue
    // counter with the queue's Tag.
    auto drawnDifference = [&](int takt) {
      for (const QJsonValue& value : trace.at(takt).value(QStringLiteral("tokens")).toArray()) {
        const QJsonObject t = value.toObject();
        const int number = t.value(QStringLiteral("NomerCompon")).toInt();
        const std::optional<QRect> drawn = form.TokenRect(number);
        if (drawn.has_value() != t.value(QStringLiteral("Visible")).toBool()) return QStringLiteral("token %1 drawn").arg(number);
        if (!drawn) continue;
        const TimageS* on = FindElement(example.net, Utf8ToCp1251(t.value(QStringLiteral("NamePosicii")).toString().toStdString()));
        if (on == nullptr) return QStringLiteral("token %1 on no element").arg(number);
        const TPoint corner = TokenPlaceOn(*on, Settings.SizeFishka_Default);
        if (drawn->topLeft() != QPoint(corner.x, corner.y)) return QStringLiteral("token %1 drawn elsewhere").arg(number);
      }
      for (const QString& counter : form.QueueCounterNames()) {
        const QString element = counter.mid(4);
        if (form.QueueCounterValue(element).value_or(-1) !=
            TracedElement(trace.at(takt), element).value(QStringLiteral("Tag")).toInt())
          return QStringLiteral("counter of %1").arg(element);
      }
      return QString();
    };
    auto showsTraced = [&](int takt) {
      const std::shared_ptr<const TaktSnapshot> shown = form.ShownSnapshot();
      QVERIFY(shown);
      QCOMPARE(shown->Takt(), takt);
      QCOMPARE(Difference(*shown, history.Elements(), trace.at(takt)), QString());
      // An earlier takt is drawn at once; the latest as the view reads the tokens, once a frame.
      if (form.LookingAt()) {
        QCOMPARE(drawnDifference(takt), QString());
      } else {
        QTRY_COMPARE(drawnDifference(takt), QString());
      }
    };

    showsTraced(kPausedAt);
    for (int takt = kPausedAt - 1; takt >= 0; --takt) {
      QTest::keyClick(&form, Qt::Key_PageUp);
      QCOMPARE(form.LookingAt().value_or(-1), takt);
      QCOMPARE(form.BannerLines(), (QStringList{QStringLiteral("Осталось тактов: %1").arg(kTakts - takt),
                                                QStringLiteral("Прошло: %1").arg(takt),
                                                QStringLiteral("Просмотр такта %1").arg(takt)}));
      showsTraced(takt);
    }
    QTest::keyClick(&form, Qt::Key_PageUp);  // the set-up is the earliest
    QCOMPARE(form.LookingAt().value_or(-1), 0);
    for (int takt = 1; takt < kPausedAt; ++takt) {
      QTest::keyClick(&form, Qt::Key_PageDown);
      QCOMPARE(form.LookingAt().value_or(-1), takt);
      showsTraced(takt);
    }
    QTest::keyClick(&form, Qt::Key_PageDown);
    QVERIFY(!form.LookingAt());
    QCOMPARE(form.BannerLines().value(2), QStringLiteral("Здесь может быть ваша реклама"));
    showsTraced(kPausedAt);

    // Space and F3 first come back to the latest takt; the run has not moved meanwhile.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_F3}) {
      QTest::keyClick(&form, Qt::Key_PageUp);
      QTest::keyClick(&form, Qt::Key_PageUp);
      QCOMPARE(form.LookingAt().value_or(-1), kPausedAt - 2);
      QTest::keyClick(&form, key);
      QVERIFY(!form.LookingAt());
      QCOMPARE(form.PausedBeforeTakt(), kPausedAt + 1);
      QCOMPARE(form.Run()->CurrentTakt(), kPausedAt);
      QVERIFY(!form.Run()->ContinuousRun());
    }

    // On to the end without pauses; the view stays open with the last takt, which is the
    // trace's, and its earlier takts can be looked at still.
    QTest::keyClick(&form, Qt::Key_F3);
    QTest::keyClick(&form, Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(form.RunEnded(), 10000);
    QTRY_VERIFY(form.StateLine().startsWith(QStringLiteral("Завершён · такт %1 из %1").arg(kTakts)));
    QVERIFY(form.isVisible());
    showsTraced(kTakts);
    QTest::keyClick(&form, Qt::Key_PageUp);
    showsTraced(kTakts - 1);
    QTest::keyClick(&form, Qt::Key_Space);  // the run is over: back to the last takt only
    showsTraced(kTakts);
    QTest::keyClick(&form, Qt::Key_Escape);
    QTRY_VERIFY(!form.isVisible());
  }

  // The picture of an earlier takt: its tokens where they stood then, and none where a token
  // stands only later.
  void anEarlierTaktIsPaintedAsItWas() {
    Settings.SizeFishka_Default = 20;
    Settings.ColorRun_FishkaBrus = 0x0000FF;  // red
    Settings.ColorRun_FishkaLinia = 0x0000FF;
    Net net;
    TimageS* mark = AddElement(net, kMark, 20, 100);
    TimageS* first = AddElement(net, kCircle, 100, 100);
    TimageS* pass = AddElement(net, kPerexod, 200, 90);
    TimageS* second = AddElement(net, kCircle, 300, 100);
    TimageS* wait = AddElement(net, kPerexod, 400, 90);
    wait->Parametr = 100;
    AddArc(net, mark, first);
    AddArc(net, first, pass);
    AddArc(net, pass, second);
    AddArc(net, second, wait);
    FixedUnitSource unit(UnitTemplate());
    TRunForm form;
    form.resize(700, 400);
    form.StartRun(net, unit, Request(10));
    form.show();
    StepTakts(form, 3);  // takt 1 puts a token on the first place; from takt 2 both hold one
    auto redAt = [&](const TimageS* element) {
      const QImage image = form.viewport()->grab().toImage();
      const QColor c = image.pixel(element->Left + element->Width / 2, element->Top + element->Height / 2);
      return c.red() > 200 && c.green() < 60 && c.blue() < 60;
    };
    QTRY_VERIFY(redAt(first) && redAt(second));
    QTest::keyClick(&form, Qt::Key_PageUp);
    QTest::keyClick(&form, Qt::Key_PageUp);
    QCOMPARE(form.LookingAt().value_or(-1), 1);
    QVERIFY(redAt(first));
    QVERIFY(!redAt(second));
    QTest::keyClick(&form, Qt::Key_PageDown);
    QVERIFY(redAt(first) && redAt(second));
    form.close();
    QTRY_VERIFY(!form.isVisible());
  }

  // While the run goes on, or without earlier takts kept, PgUp does nothing.
  void lookingBackNeedsAPausedRunAndAHistory() {
    Bank bank(2);
    FixedUnitSource unit(UnitTemplate());
    Settings.Extensions.HistoryTakts = 0;
    Settings.Extensions.RunSpeed = 1;
    auto pace = std::make_shared<ManualPaceClock>(ManualPaceClock::Mode::Held);
    TRunForm form;
    form.StartRun(bank.net, unit, Request(20, pace));
    form.show();
    StepTakts(form, 3);
    QTest::keyClick(&form, Qt::Key_PageUp);
    QVERIFY(!form.LookingAt());  // nothing kept before takt 3

    Settings.Extensions.HistoryTakts = 1000;
    form.close();
    QTRY_VERIFY(!form.isVisible());
    Bank again(2);
    form.StartRun(again.net, unit, Request(20, pace));
    form.show();
    StepTakts(form, 2);
    QTest::keyClick(&form, Qt::Key_F3);
    QTest::keyClick(&form, Qt::Key_Space);
    QTRY_COMPARE(pace->Waits(), 1);  // running, waiting for takt 4's time
    QTest::keyClick(&form, Qt::Key_PageUp);
    QVERIFY(!form.LookingAt());
    form.close();
    QTRY_VERIFY(!form.isVisible());
  }

  // After the last takt the view closes, unless KeepViewOpen keeps it until Esc. Either way the
  // closing run is handed on once, still whole.
  void theViewStaysOpenAfterTheLastTaktOnlyWithKeepViewOpen_data() {
    QTest::addColumn<bool>("keepOpen");
    QTest::newRow("closes") << false;
    QTest::newRow("kept open") << true;
  }
  void theViewStaysOpenAfterTheLastTaktOnlyWithKeepViewOpen() {
    QFETCH(bool, keepOpen);
    Settings.Extensions.KeepViewOpen = keepOpen;
    Bank bank(2);
    FixedUnitSource unit(UnitTemplate());
    TRunForm form;
    QList<RunEnd> handedOn;
    QList<int> handedOnTakts;
    connect(&form, &TRunForm::runClosing, this, [&](const TRunHeard& run) {
      handedOn << run.Outcome();
      handedOnTakts << run.History()->Latest()->Takt();
    });
    RunRequest request = Request(5);
    request.continuousAtStart = true;
    form.StartRun(bank.net, unit, request);
    form.show();
    QTRY_VERIFY(form.StateLine().startsWith(QStringLiteral("Завершён · такт 5 из 5")));
    // The state line says the run ended before the view's close, which follows on the event queue.
    if (!keepOpen) QTRY_VERIFY(!form.isVisible());
    if (keepOpen) {
      QVERIFY(form.isVisible());
      QCOMPARE(form.StateLines().value(1), QStringLiteral("PgUp, PgDn — прошлые такты · щелчок — сведения · Esc — закрыть окно"));
      QVERIFY(handedOn.isEmpty());
      QTest::keyClick(&form, Qt::Key_Space);  // nothing to resume
      QVERIFY(form.isVisible());
      QTest::keyClick(&form, Qt::Key_Escape);
      QTRY_VERIFY(!form.isVisible());
    }
    QCOMPARE(handedOn, QList<RunEnd>{RunEnd::Completed});
    QCOMPARE(handedOnTakts, QList<int>{5});
    QVERIFY(form.Run() == nullptr);
  }

  // The animation page of the settings dialog offers the takts kept for looking back and
  // whether the view stays open.
  void settingsDialogOffersTheWatchingSettings() {
    struct NoModel : OpenModel {
      TRabForm* WorkArea() const override { return nullptr; }
      TRedactor* Editor() const override { return nullptr; }
      ModelDocument& Document() override { return document; }
      void Renew() override {}
      ModelDocument document;
    } model;
    Settings.Extensions.HistoryTakts = 250;
    Settings.Extensions.KeepViewOpen = false;
    TSetupForm dialog(model);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.PageControl1->setCurrentIndex(2);
    QCOMPARE(dialog.HistoryTaktsEdit->value(), 250);
    QVERIFY(!dialog.KeepViewOpenBox->isChecked());
    QVERIFY(dialog.HistoryTaktsEdit->isVisible());
    QCOMPARE(dialog.HistoryTaktsEdit->maximum(), 1000000);
    dialog.SizeFontRedEdit->setText(QStringLiteral("8"));  // the editor's, which this dialog has none of
    dialog.HistoryTaktsEdit->setFocus();
    QTest::keyClick(dialog.HistoryTaktsEdit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(dialog.HistoryTaktsEdit, QStringLiteral("40"));
    QTest::mouseClick(dialog.KeepViewOpenBox, Qt::LeftButton, {}, QPoint(dialog.KeepViewOpenBox->width() - 8, dialog.KeepViewOpenBox->height() / 2));
    QVERIFY(dialog.KeepViewOpenBox->isChecked());
    QTest::mouseClick(dialog.ApplyButton, Qt::LeftButton);
    QCOMPARE(Settings.Extensions.HistoryTakts, 40);
    QVERIFY(Settings.Extensions.KeepViewOpen);
  }

 private:
  QTemporaryDir home_;
};

QTEST_MAIN(RunFormWatchingTest)
#include "tst_runform_watching.moc"
