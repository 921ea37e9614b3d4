// The working area's edit commands: their keys, the undo stack and what an undo or redo does to
// the window, and the clipboard (copy, cut, paste, duplicate).
#include <QAction>
#include <QKeyEvent>
#include <QStatusBar>
#include <QUndoStack>

#include "editor/NetClipboard.h"
#include "editor/NetStep.h"
#include "editor/WorkArea.h"
#include "model/ModelQueries.h"
#include "model/NetEdits.h"
#include "model/TextEncoding.h"
#include "model/ViewRules.h"

namespace kaldo {
namespace {

// A pasted or duplicated fragment lies this far right of and below its copy (once more for every
// further paste of the same fragment), so that it never hides what it was copied from.
constexpr int kPasteOffset = 20;

// What the undo and redo items say the step is.
const QString kCutText = QStringLiteral("вырезание");
const QString kPasteText = QStringLiteral("вставка");
const QString kDuplicateText = QStringLiteral("дублирование");

QString ToQ(const std::string& cp1251) { return QString::fromStdString(Cp1251ToUtf8(cp1251)); }

// A key press as one key combination; "+" is a shifted key on most keyboards, so its Shift does
// not count.
bool Matches(const QKeyEvent* event, const QKeySequence& sequence) {
  Qt::KeyboardModifiers held = event->modifiers() & ~Qt::KeypadModifier;
  if (event->key() == Qt::Key_Plus) held &= ~Qt::ShiftModifier;
  return sequence.count() == 1 && sequence[0] == QKeyCombination(held, Qt::Key(event->key()));
}

}  // namespace

QList<QKeySequence> NetCommandKeys(NetCommand command) {
  switch (command) {
    case NetCommand::Undo: return {QKeySequence(Qt::CTRL | Qt::Key_Z)};
    case NetCommand::Redo: return {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)};
    case NetCommand::Cut: return {QKeySequence(Qt::CTRL | Qt::Key_X)};
    case NetCommand::Copy: return {QKeySequence(Qt::CTRL | Qt::Key_C)};
    case NetCommand::Paste: return {QKeySequence(Qt::CTRL | Qt::Key_V)};
    case NetCommand::Duplicate: return {QKeySequence(Qt::CTRL | Qt::Key_D)};
    case NetCommand::ZoomIn: return {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)};
    case NetCommand::ZoomOut: return {QKeySequence(Qt::CTRL | Qt::Key_Minus)};
    case NetCommand::ZoomNormal: return {QKeySequence(Qt::CTRL | Qt::Key_0)};
  }
  return {};
}

void TRabForm::CreateCommandActions() {
  // Only while the working area has the focus: elsewhere (the script editor above all) the same
  // keys keep their own meaning.
  for (NetCommand command : kNetCommands) {
    auto* action = new QAction(this);
    action->setShortcuts(NetCommandKeys(command));
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(action, &QAction::triggered, this, [this, command] { Execute(command); });
    addAction(action);
  }
}

bool TRabForm::EditKey(QKeyEvent* event) {
  // The command keys, when they come as plain key presses rather than through the actions.
  for (NetCommand command : kNetCommands) {
    for (const QKeySequence& keys : NetCommandKeys(command)) {
      if (!Matches(event, keys)) continue;
      Execute(command);
      return true;
    }
  }
  return false;
}

void TRabForm::Execute(NetCommand command) {
  switch (command) {
    case NetCommand::Undo:
      if (undo_->canUndo()) undo_->undo();
      break;
    case NetCommand::Redo:
      if (undo_->canRedo()) undo_->redo();
      break;
    case NetCommand::Cut: Cut(); break;
    case NetCommand::Copy: Copy(); break;
    case NetCommand::Paste: Paste(); break;
    case NetCommand::Duplicate: Duplicate(); break;
    case NetCommand::ZoomIn: SetZoom(NextZoom(zoom_, true)); break;
    case NetCommand::ZoomOut: SetZoom(NextZoom(zoom_, false)); break;
    case NetCommand::ZoomNormal: SetZoom(kZoomNormal); break;
  }
  UpdateStatus();
}

void TRabForm::Push(NetChange change, const QString& text) {
  if (change.Empty()) return;
  undo_->push(new NetStep(std::move(change), text,
                             [this](const NetChange& recorded, bool redo) { ApplyChange(recorded, redo); }));
  emit netEdited();
  UpdateStatus();
}

void TRabForm::ApplyChange(const NetChange& change, bool redo) {
  applyingChange_ = true;
  pressed_ = nullptr;
  drag_ = {};
  banding_ = false;
  backgroundPressed_ = false;
  if (redo)
    RedoChange(*net_, change, Origin());
  else
    UndoChange(*net_, change, Origin());
  // An arc being drawn from an element that is gone now is forgotten.
  if (!net_->PendingArc.tail.empty() && FindElement(*net_, net_->PendingArc.tail) == nullptr) net_->PendingArc = {};
  RefreshInspector();
  applyingChange_ = false;
  viewport()->update();
  emit netEdited();
  UpdateStatus();
}

void TRabForm::RefreshInspector() {
  const std::string name = InspectedName();
  if (TimageS* element = FindElement(*net_, name))
    ShowElement(*element);
  else if (TLinia* arc = FindArc(*net_, name))
    ShowArc(*arc);
  else
    ShowWorkArea();
}

void TRabForm::EditObject(const std::string& name, const QString& text, const std::function<void()>& edit) {
  if (applyingChange_) {
    // The inspector applying its refreshed cells while a step is put back changes nothing.
    edit();
    return;
  }
  Push(ObjectEdit(*net_, Origin(), name, edit), text);
  viewport()->update();
}

void TRabForm::Copy() {
  const std::vector<TimageS*> selected = SelectedElements(*net_);
  if (selected.empty()) return;
  PutFragmentOnClipboard(CopyFragment(*net_, selected, Origin()));
}

void TRabForm::Cut() {
  const std::vector<TimageS*> selected = SelectedElements(*net_);
  if (selected.empty()) return;
  Copy();
  Push(DeleteElementsEdit(*net_, *this, selected, Origin()), kCutText);
  ForgetDeletedPress();
  RepaintAll();
}

void TRabForm::Paste() {
  std::string error;
  const std::optional<NetFragment> fragment = FragmentOnClipboard(error);
  if (!fragment) {
    if (!error.empty()) statusBar_->showMessage(ToQ(error));
    return;
  }
  if (fragment->Empty()) return;
  const std::string text = FragmentTextOnClipboard();
  pasteCount_ = text == lastPasted_ ? pasteCount_ + 1 : 1;
  lastPasted_ = text;
  const TPoint corner = FragmentCorner(*fragment);
  const TPoint origin = Origin();
  PasteAt(*fragment,
          {corner.x - origin.x + kPasteOffset * pasteCount_, corner.y - origin.y + kPasteOffset * pasteCount_},
          kPasteText);
}

void TRabForm::Duplicate() {
  const std::vector<TimageS*> selected = SelectedElements(*net_);
  if (selected.empty()) return;
  const NetFragment fragment = CopyFragment(*net_, selected, Origin());
  const TPoint corner = FragmentCorner(fragment);
  const TPoint origin = Origin();
  PasteAt(fragment, {corner.x - origin.x + kPasteOffset, corner.y - origin.y + kPasteOffset}, kDuplicateText);
}

void TRabForm::PasteAt(const NetFragment& fragment, TPoint place, const QString& text) {
  PasteResult pasted = PasteFragmentEdit(*net_, fragment, place, Origin(), questions_.unitHoldsProcedure);
  Push(std::move(pasted.change), text);
  ReportError(pasted.error);
  // The new elements are the selection, ready to be dragged into place.
  SelectElement(*net_, *this, nullptr);
  for (TimageS* element : pasted.pasted) element->Down = true;
  if (!pasted.pasted.empty()) ShowElement(*pasted.pasted.back());
  RepaintAll();
}

}  // namespace kaldo
