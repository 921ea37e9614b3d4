// The undo property on the real working area: random sequences of edits made with the mouse and
// the keys (placing, dragging, arcs, deleting, the inspector's values, the rubber band and Shift,
// copy, cut, paste, duplicate, with zooming and scrolling between them) on generated nets, then
// as many Ctrl+Z: the saved file is the one before the sequence, apart from the counters of
// "SYSTEM" and the placeholders of undone creations; as many Ctrl+Y then give the file after it
// byte for byte. KALDO_EDIT_SEQUENCES sets the number of sequences (1000 when unset; the test
// suite runs fewer); KALDO_EDIT_SEED the first seed.
#include <QTemporaryDir>
#include <QtTest>
#include <numeric>
#include <random>

#include "SavedNetComparison.h"
#include "model/ArcGeometry.h"
#include "model/WorkAreaRules.h"
#include "tst_workarea_support.h"

using namespace kaldo;
using kaldo::testing::DifferenceUpToPlaceholders;
using kaldo::testing::ProgramWindows;
using kaldo::testing::VisibleObjects;

namespace {

// The draws below pick an index with Between(0, 4), so a change in the number of kinds needs a
// change of those bounds too.
constexpr const char* kKinds[] = {"CIRCLE", "KVAD", "MARK", "OVAL", "PEREXOD"};

// An unset variable, text that is not a number, zero and negative values all give the fallback.
int FromEnvironment(const char* name, int fallback) {
  bool ok = false;
  const int value = qEnvironmentVariableIntValue(name, &ok);
  return ok && value > 0 ? value : fallback;
}

// Makes one random net and then random actions on it. Every choice comes from the one generator,
// so a seed repeats the same choices with the same standard library. An extra draw, or a different
// order of draws, changes what the existing seeds do.
class Sequence {
 public:
  Sequence(ProgramWindows& w, unsigned seed) : w_(w), random_(seed) {}

  // Both bounds are included and low must not be above high, so callers that pick from a list
  // check first that it is not empty.
  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool Chance(int percent) { return Between(1, 100) <= percent; }

  // A net of visible elements on distinct places, arcs the kind rules allow (with the links of
  // resolution positions), values, procedures, and hidden elements as a file holds deleted ones.
  std::unique_ptr<Net> GeneratedNet() {
    auto net = std::make_unique<Net>();
    // A grid of six columns and five rows. The cells are shuffled and the first n used, at most 12
    // of 30, so no two elements share a place. Cell 13, for instance, is column 1 and row 2, at
    // (20 + 95, 20 + 140) = (115, 160).
    std::vector<int> cells(30);
    std::iota(cells.begin(), cells.end(), 0);
    std::shuffle(cells.begin(), cells.end(), random_);
    for (int n = Between(2, 12), i = 0; i < n; ++i) {
      const char* kind = kKinds[Between(0, 4)];
      const std::string name = net->NextName(kind);
      const bool hidden = Chance(10);
      const int cell = cells[static_cast<std::size_t>(i)];
      TimageS* e = hidden ? net->CreateElement(name, kDeletedElementPosition, kDeletedElementPosition, false, false)
                          : net->CreateElement(name, 20 + cell % 6 * 95, 20 + cell / 6 * 70, true, false);
      net->LoadPicture(kind, name);
      e->Parametr = Between(0, 4);
      if (!hidden && Chance(30)) e->ProcNameOnChange = "Procedure " + name + "OnChange(NameComponent:TComponent);";
    }
    std::vector<TimageS*> visible = Visible(*net);
    // The count is of attempts and not of arcs: a refused pair uses one up, so the loop ends even
    // when the rules allow nothing more.
    for (int n = Between(0, 10); n > 0 && visible.size() > 1; --n) {
      TimageS* tail = visible[static_cast<std::size_t>(Between(0, int(visible.size()) - 1))];
      TimageS* head = visible[static_cast<std::size_t>(Between(0, int(visible.size()) - 1))];
      if (tail == head || ArcForbidden(*net, tail->Name, head->Name)) continue;
      net->CreateArc(net->NextName(kArrow), {tail->Name, head->Name}, 0x0000FF, 0, true, 2);
      // Joining such a tail with the mouse records its name in the head's Name2. This arc is made
      // directly in the net, so the link is written here.
      if (KindOf(tail->Name) == "k") head->Name2 = tail->Name;
    }
    return net;
  }

  // The pointers belong to the net. Callers gather the list again each time, since an action may
  // have hidden or added elements.
  static std::vector<TimageS*> Visible(const Net& net) {
    std::vector<TimageS*> visible;
    for (const NetObject& object : net.NetList())
      if (auto* const* e = std::get_if<TimageS*>(&object); e && (*e)->Visible) visible.push_back(*e);
    return visible;
  }
  // Null when nothing is visible, as can happen after deletions.
  TimageS* AnyElement() {
    const std::vector<TimageS*> visible = Visible(w_.net());
    return visible.empty() ? nullptr : visible[static_cast<std::size_t>(Between(0, int(visible.size()) - 1))];
  }
  // A client point of the background, away from the edges.
  std::optional<QPoint> EmptyPoint() {
    const QSize size = w_.surface()->size();
    // Tries random points and gives up after 20, so a crowded window yields no point instead of an
    // endless loop.
    for (int tries = 0; tries < 20; ++tries) {
      const QPoint at(Between(10, size.width() - 60), Between(10, size.height() - 60));
      // The window point is turned into a net point first, because zoom and scrolling make the two
      // differ.
      if (w_.area->ElementAt(w_.area->NetPointAt(at)) == nullptr) return at;
    }
    return std::nullopt;
  }
  // An element whose point lies in the window, to be clicked.
  TimageS* ShownElement() {
    // An element may be scrolled out of the window, so other draws follow; after ten the caller
    // gets null and skips its action.
    for (int tries = 0; tries < 10; ++tries) {
      TimageS* e = AnyElement();
      if (e != nullptr && w_.surface()->rect().adjusted(5, 5, -5, -5).contains(w_.On(e))) return e;
    }
    return nullptr;
  }
  // Moves a point to the nearest one at least 5 pixels inside the surface, so that a random drag
  // ends within the window.
  QPoint InWindow(QPoint point) {
    const QRect inside = w_.surface()->rect().adjusted(5, 5, -5, -5);
    return {std::clamp(point.x(), inside.left(), inside.right()), std::clamp(point.y(), inside.top(), inside.bottom())};
  }
  void ClickOn(TimageS* e, Qt::KeyboardModifiers modifiers = {}) { w_.Click(w_.On(e), modifiers); }
  // Clicks the middle of a randomly chosen visible arc and says whether it did. It may return
  // false although arcs exist, because each usable one is passed over in 60 of 100 cases.
  bool ClickAnArc() {
    w_.Paint();
    for (const NetObject& object : w_.net().NetList()) {
      auto* const* arc = std::get_if<TLinia*>(&object);
      if (arc == nullptr || !(*arc)->Visible || !(*arc)->Posicii1 || !Chance(40)) continue;
      const TLinia& a = **arc;
      const QPoint at =
          w_.area->ClientPointOf({(a.PosiciiX1 + a.PosiciiX2) / 2, (a.PosiciiY1 + a.PosiciiY2) / 2});
      // Converting to whole window pixels and back can shift the point when zoomed, so the test
      // below uses the net point the click will really have. An element lying over the middle
      // rules the arc out, as it would take the click.
      const TPoint net = w_.area->NetPointAt(at);
      if (!w_.surface()->rect().contains(at) || w_.area->ElementAt(net) != nullptr ||
          !ArcHit(net.x, net.y, a.Size, {a.PosiciiX1, a.PosiciiY1, a.PosiciiX2, a.PosiciiY2}))
        continue;
      w_.Click(at);
      return true;
    }
    return false;
  }
  void Band(bool add) {
    // Starts on empty background, since a press on an element would begin a drag instead of a
    // band.
    const std::optional<QPoint> from = EmptyPoint();
    if (!from) return;
    w_.Drag(*from, InWindow(*from + QPoint(Between(-200, 200), Between(-200, 200))),
            add ? Qt::ShiftModifier : Qt::NoModifier);
  }

  // One random action with the mouse or the keys; the log says what it was.
  void Act(std::string& log) {
    // Placing has two of the fourteen numbers and so comes up twice as often as any other action;
    // 13 goes to the default case. An action that finds no target returns without doing anything.
    switch (Between(0, 13)) {
      case 0:
      case 1: {
        const std::optional<QPoint> at = EmptyPoint();
        if (!at) return;
        log += "place ";
        w_.Tool(kKinds[Between(0, 4)]);
        w_.Click(*at);
        return;
      }
      case 2: {
        TimageS* e = ShownElement();
        if (!e) return;
        log += "drag ";
        w_.Drag(w_.On(e), InWindow(w_.On(e) + QPoint(Between(-80, 80), Between(-80, 80))));
        return;
      }
      case 3: {
        TimageS* tail = ShownElement();
        TimageS* head = ShownElement();
        if (!tail || !head) return;
        log += "arc ";
        w_.Tool("ARROW");
        ClickOn(tail);
        ClickOn(head);
        // The two clicks may have hit the same element, which leaves an arc pending. Pressing the
        // selection button forgets it, so it cannot leak into the next action.
        w_.Tool("ARROWSTOP");
        return;
      }
      case 4: {
        TimageS* e = ShownElement();
        if (!e) return;
        log += "delete ";
        ClickOn(e);
        w_.Key(Qt::Key_Delete);
        return;
      }
      case 5: {
        if (!ClickAnArc()) return;
        // The result of the draw is kept in the log and read back from its end, so the log and the
        // action agree. The trailing space is part of the text compared.
        log += Chance(50) ? "delete-arc " : "arc-size ";
        if (log.ends_with("delete-arc "))
          w_.Key(Qt::Key_Delete);
        else
          w_.Type(kRowSize, QString::number(Between(1, 10)));
        return;
      }
      case 6: {
        TimageS* e = ShownElement();
        if (!e) return;
        log += "values ";
        ClickOn(e);
        w_.Type(Chance(50) ? kRowParametr : kRowIndex, QString::number(Between(-1, 9)));
        return;
      }
      case 7: {
        log += "band-drag ";
        Band(Chance(30));
        // The band may have caught nothing, or may not have been drawn at all, so the selection is
        // read from the net afterwards.
        const std::vector<TimageS*> selected = SelectedElements(w_.net());
        if (selected.empty()) return;
        TimageS* held = selected[static_cast<std::size_t>(Between(0, int(selected.size()) - 1))];
        // A selected element can lie outside the visible part, where it cannot be grabbed with the
        // mouse.
        if (!w_.surface()->rect().contains(w_.On(held))) return;
        w_.Drag(w_.On(held), InWindow(w_.On(held) + QPoint(Between(-60, 60), Between(-60, 60))));
        return;
      }
      case 8: {
        TimageS* a = ShownElement();
        TimageS* b = ShownElement();
        if (!a || !b) return;
        log += "shift-delete ";
        ClickOn(a);
        ClickOn(b, Qt::ShiftModifier);
        w_.Key(Qt::Key_Delete);
        return;
      }
      case 9: {
        log += "copy-paste ";
        // Copying works on whatever is selected after the band, which may be nothing.
        Band(false);
        w_.Key(Qt::Key_C, Qt::ControlModifier);
        w_.Key(Qt::Key_V, Qt::ControlModifier);
        return;
      }
      case 10: {
        log += Chance(50) ? "duplicate " : "cut ";
        Band(false);
        w_.Key(log.ends_with("cut ") ? Qt::Key_X : Qt::Key_D, Qt::ControlModifier);
        return;
      }
      case 11: {
        log += "zoom ";
        w_.Key(Chance(50) ? Qt::Key_Plus : Qt::Key_Minus, Qt::ControlModifier);
        return;
      }
      case 12: {
        log += "scroll ";
        for (int n = Between(1, 8); n > 0; --n) w_.Key(Chance(50) ? Qt::Key_Right : Qt::Key_Down);
        return;
      }
      default: {
        TimageS* e = ShownElement();
        if (!e) return;
        log += "binding ";
        ClickOn(e);
        // The binding is set in the table cell directly, without typing; an empty text takes it
        // away.
        w_.inspector->Events1->item(0, 1)->setText(Chance(50) ? QString()
                                                               : QStringLiteral("Procedure MainOnChange(x)"));
        return;
      }
    }
  }

 private:
  // Not owned; the same windows serve all sequences and must outlive this object.
  ProgramWindows& w_;
  std::mt19937 random_;
};

}  // namespace

class TestWorkAreaProperty : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir home_;

 private slots:
  void initTestCase() { kaldo::testing::UseTemporaryHome(home_); }

  void randomEditSequencesUndoneGiveTheSavedFileBack() {
    ProgramWindows w;
    kaldo::testing::MessageBoxWatcher boxes;
    const int sequences = FromEnvironment("KALDO_EDIT_SEQUENCES", 1000);
    const int firstSeed = FromEnvironment("KALDO_EDIT_SEED", 1);
    int steps = 0;
    for (int n = 0; n < sequences; ++n) {
      // The seeds are consecutive, and a failure prints its own, so KALDO_EDIT_SEED can start a
      // run directly at the failing sequence.
      const unsigned seed = static_cast<unsigned>(firstSeed + n);
      Sequence sequence(w, seed);
      // Zoom, scroll position and tool may be left over from the previous sequence and are set
      // back before the first file is taken.
      w.area->SetZoom(100);
      w.area->AdoptModel(sequence.GeneratedNet(), ScrollPosition{0, 0});
      w.Tool("ARROWSTOP");
      const std::string before = w.Bytes();
      const std::vector<std::string> objectsBefore = VisibleObjects(w.net(), {0, 0});

      std::string log;
      for (int actions = sequence.Between(1, 12); actions > 0; --actions) sequence.Act(log);
      const std::string after = w.Bytes();
      const ScrollPosition scrollAfter = w.area->ScrollPos();
      // The scroll position is passed along with the net because scrolling shifts the elements'
      // coordinates. The horizontal value comes first here, unlike in ScrollPosition.
      const std::vector<std::string> objectsAfter =
          VisibleObjects(w.net(), {scrollAfter.horizontal, scrollAfter.vertical});
      // Read before undoing, since the same number is needed again for redoing. It need not match
      // the number of actions: some do nothing, others make several steps.
      const int made = w.Steps();
      steps += made;

      for (int i = 0; i < made; ++i) w.Undo();
      // After that many undos nothing may be left to undo, so the count covers the whole sequence.
      QVERIFY2(!w.area->UndoStack()->canUndo(), qPrintable(QString::number(seed)));
      // Undoing does not bring the scroll position back, and the first file was taken at 0, so it
      // is set by hand before comparing.
      w.area->SetScrollPos({0, 0});
      const std::string difference = DifferenceUpToPlaceholders(before, w.Bytes());
      QVERIFY2(difference.empty(),
               qPrintable(QStringLiteral("seed %1 (%2): %3").arg(seed).arg(QString::fromStdString(log),
                                                                       QString::fromStdString(difference))));
      QVERIFY2(VisibleObjects(w.net(), {0, 0}) == objectsBefore,
               qPrintable(QStringLiteral("seed %1 (%2): the objects differ").arg(seed).arg(QString::fromStdString(log))));

      for (int i = 0; i < made; ++i) w.Redo();
      // The second file was taken at this scroll position; here the bytes must be equal, without
      // the allowance made after undoing.
      w.area->SetScrollPos(scrollAfter);
      QVERIFY2(w.Bytes() == after,
               qPrintable(QStringLiteral("seed %1 (%2): redone differently").arg(seed).arg(QString::fromStdString(log))));
      QVERIFY2(VisibleObjects(w.net(), {scrollAfter.horizontal, scrollAfter.vertical}) == objectsAfter,
               qPrintable(QStringLiteral("seed %1 (%2): redone objects differ").arg(seed).arg(QString::fromStdString(log))));
    }
    qInfo("%d sequences, %d undone steps", sequences, steps);
    // Asks for more than one step per sequence on average, so a run in which nearly every action
    // found no target does not pass.
    QVERIFY(steps > sequences);  // the sequences edited something
  }
};

QTEST_MAIN(TestWorkAreaProperty)
#include "tst_workarea_property.moc"
