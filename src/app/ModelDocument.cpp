/*
 * Merges the edit states of the net and the unit text into one modified flag. Modified() stores
 * nothing and works the flag out on each call from the undo stack, the text document and
 * netModified_. Signals of both windows lead to Follow, which refreshes the captions and reports
 * the flag when it differs from the last one reported. The need for an autosave is tracked apart
 * from it in changedSinceAutosave_.
 */
#include "app/ModelDocument.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QUndoStack>

#include "app/ScriptEditor.h"
#include "editor/WorkArea.h"
#include "model/FileNames.h"

namespace kaldo {

namespace {

const QString kModifiedMark = QStringLiteral("*");
const QString kNoName = QStringLiteral("Без имени");

}  // namespace

// The old connections go first, so attaching the same window twice does not make one edit arrive
// twice. Either pointer may be null.
void ModelDocument::Attach(TRabForm* area, TRedactor* editor) {
  for (const QMetaObject::Connection& connection : connections_) disconnect(connection);
  connections_.clear();
  area_ = area;
  editor_ = editor;
  if (area) {
    // An undo reports its edit before the stack counts it undone: the clean state comes after.
    connections_ << connect(area, &TRabForm::netEdited, this, &ModelDocument::NetEdited)
                 << connect(area->UndoStack(), &QUndoStack::cleanChanged, this, &ModelDocument::Follow);
  }
  if (editor) {
    QTextDocument* text = editor->RichEdit1->document();
    // modificationChanged fires when the text's flag flips, not on further typing in a text
    // already modified; contentsChanged catches that typing for the autosave.
    connections_ << connect(text, &QTextDocument::modificationChanged, this, &ModelDocument::Follow)
                 << connect(text, &QTextDocument::contentsChanged, this, [this] { changedSinceAutosave_ = true; });
  }
  Follow();
}

void ModelDocument::SetFiles(std::string modelPath, std::string unitTextPath) {
  modelPath_ = std::move(modelPath);
  unitTextPath_ = std::move(unitTextPath);
  SetUnmodified();
}

QString ModelDocument::DisplayName() const {
  if (modelPath_.empty()) return kNoName;
  return QFile::decodeName(QByteArray::fromStdString(BaseName(modelPath_)));
}

bool ModelDocument::Modified() const {
  return netModified_ || (area_ && !area_->UndoStack()->isClean()) ||
         (editor_ && editor_->RichEdit1->document()->isModified());
}

void ModelDocument::NetEdited() {
  changedSinceAutosave_ = true;
  Follow();
}

void ModelDocument::SetModified() {
  // Kept apart from the undo stack, so undoing everything does not clear it; SetUnmodified does.
  netModified_ = true;
  Follow();
}

void ModelDocument::SetUnmodified() {
  // Cleared first, because setClean and setModified can signal at once and run Follow from inside
  // this method.
  netModified_ = false;
  if (area_) area_->UndoStack()->setClean();
  if (editor_) editor_->RichEdit1->document()->setModified(false);
  changedSinceAutosave_ = false;
  Follow();
}

void ModelDocument::SetCaptions(const QString& areaCaption, const QString& editorCaption) {
  areaCaption_ = areaCaption;
  editorCaption_ = editorCaption;
  captionsSet_ = true;
  ShowCaptions();
}

void ModelDocument::SetLossySource(std::string modelPath, std::size_t losses) {
  lossySource_ = losses > 0 ? std::move(modelPath) : std::string();
  // Path and count are set or cleared together: no losses, or an empty path, leaves "" and 0.
  losses_ = lossySource_.empty() ? 0 : losses;
}

void ModelDocument::Follow() {
  ShowCaptions();
  const bool modified = Modified();
  if (modified == wasModified_) return;
  // Stored before the signal, so a slot that leads back here does not emit the same change again.
  wasModified_ = modified;
  emit modifiedChanged(modified);
}

void ModelDocument::ShowCaptions() {
  if (!captionsSet_) return;  // the windows keep their built-in captions until then
  const QString mark = Modified() ? kModifiedMark : QString();
  if (area_) area_->setWindowTitle(mark + areaCaption_);
  if (editor_) editor_->setWindowTitle(mark + editorCaption_);
}

}  // namespace kaldo
