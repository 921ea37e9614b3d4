#pragma once
// The open model against its files: which files it was read from or last saved to, whether it
// changed since (the modified flag), and whether its reading left something out of the net. The
// captions of its working area and script editor show the flag the usual way, an asterisk before
// the model's name.
//
// The flag follows the net's undo stack and the unit text's document: an edit of either sets it,
// undoing back to what was saved clears it again; a successful open or save clears it (a model
// restored from an autosave stays modified until it is saved).
#include <QObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <cstddef>
#include <string>

namespace kaldo {

class TRabForm;
class TRedactor;

class ModelDocument : public QObject {
  Q_OBJECT
 public:
  // The windows of the model now; null for a window that is gone (the working area once the
  // editor was closed). Their edits are followed from here on.
  void Attach(TRabForm* area, TRedactor* editor);

  // ---- files, in the file system's own bytes ----
  // The model file (N.ALF) and its unit text (N.ald); "" for a model never saved.
  const std::string& ModelPath() const { return modelPath_; }
  const std::string& UnitTextPath() const { return unitTextPath_; }
  // The model is now what these files hold: unmodified.
  void SetFiles(std::string modelPath, std::string unitTextPath);
  // A model that no file holds (New); unmodified.
  void SetNoFiles() { SetFiles({}, {}); }
  // The model's name as the user sees it: the model file's base name with undecodable bytes
  // replaced, or "Без имени" for a model never saved.
  QString DisplayName() const;

  // ---- the modified flag ----
  bool Modified() const;
  // Changed since the last autosave (or save, or open).
  bool ChangedSinceAutosave() const { return changedSinceAutosave_; }
  void AutosaveWritten() { changedSinceAutosave_ = false; }
  // An edit of the net, or one undone or done again.
  void NetEdited();
  // A model restored from an autosave holds changes that no file of its own holds.
  void SetModified();
  // A save or an open made the files and the model the same.
  void SetUnmodified();

  // ---- captions ----
  // The captions without the asterisk; shown with it while the model is modified.
  void SetCaptions(const QString& areaCaption, const QString& editorCaption);
  QString AreaCaption() const { return areaCaption_; }
  QString EditorCaption() const { return editorCaption_; }

  // ---- what the reading left out ----
  // The file whose reading skipped something, with how much; "" and 0 once nothing is at stake.
  void SetLossySource(std::string modelPath, std::size_t losses);
  const std::string& LossySource() const { return lossySource_; }
  std::size_t Losses() const { return losses_; }

 signals:
  // The flag changed (captions, autosave timer).
  void modifiedChanged(bool modified);

 private:
  void ShowCaptions();
  void Follow();

  QPointer<TRabForm> area_;
  QPointer<TRedactor> editor_;
  QList<QMetaObject::Connection> connections_;
  std::string modelPath_;
  std::string unitTextPath_;
  bool netModified_ = false;  // set for a model restored from an autosave, whatever its undo stack says
  bool wasModified_ = false;
  bool changedSinceAutosave_ = false;
  QString areaCaption_;
  QString editorCaption_;
  bool captionsSet_ = false;
  std::string lossySource_;
  std::size_t losses_ = 0;
};

}  // namespace kaldo
