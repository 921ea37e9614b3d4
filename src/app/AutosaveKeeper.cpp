/*
 * Writes and removes the open model's autosave as the document's modified state changes.
 * ModifiedChanged starts or stops the timer, each tick runs WriteNow, and owned_ records whether
 * Discard may delete what lies in the folder. The folder lock acquired in the constructor gates
 * both writing and removing.
 */
#include "app/AutosaveKeeper.h"

#include <QMessageBox>
#include <algorithm>
#include <ctime>

#include "app/AppInfo.h"
#include "app/ModelDocument.h"
#include "model/Autosave.h"
#include "model/Settings.h"
#include "model/TextEncoding.h"

namespace kaldo {

AutosaveKeeper::AutosaveKeeper(ModelDocument& document, std::function<std::optional<AutosaveSnapshot>()> snapshot,
                               QWidget* messageParent)
    : document_(document), snapshot_(std::move(snapshot)), messageParent_(messageParent) {
  lock_ = folderLock_.Acquire(AutosaveFolder());
  connect(&timer_, &QTimer::timeout, this, &AutosaveKeeper::WriteNow);
  connect(&document_, &ModelDocument::modifiedChanged, this, &AutosaveKeeper::ModifiedChanged);
  FollowSetting();
}

void AutosaveKeeper::FollowSetting() {
  const int seconds = Settings.Extensions.AutosaveSeconds;
  if (seconds <= 0) {
    timer_.stop();
    return;
  }
  // The setting is in seconds and the timer counts milliseconds: 60 becomes 60000. The timer runs
  // only while there are unsaved changes.
  timer_.setInterval(seconds * 1000);
  if (document_.Modified()) timer_.start();
}

void AutosaveKeeper::ModifiedChanged(bool modified) {
  if (modified) {
    FollowSetting();
    return;
  }
  timer_.stop();
  Discard();
}

bool AutosaveKeeper::WriteNow() {
  if (!Usable() || !document_.Modified() || !document_.ChangedSinceAutosave()) return false;
  const std::optional<AutosaveSnapshot> now = snapshot_();
  if (!now) return false;
  const std::string folder = AutosaveFolder();
  // The larger number wins, so numbering does not go backwards: with generation_ at 4 and the
  // folder proposing 7, this write is 7.
  const long long generation = std::max(generation_ + 1, NextAutosaveGeneration(folder));
  const std::string error = WriteAutosave(
      folder, generation, {now->modelBytes, now->unitTextBytes, now->modelPath, static_cast<long long>(std::time(nullptr))});
  if (!error.empty()) {
    // The flag is set before exec(), whose event loop lets the timer fire again; another failure
    // meanwhile then opens no second box.
    if (!failureShown_) {
      failureShown_ = true;
      QMessageBox box(QMessageBox::Warning, kApplicationTitle,
                      QStringLiteral("Автосохранение не удалось: %1").arg(QString::fromStdString(Cp1251ToUtf8(error))),
                      QMessageBox::Ok, messageParent_);
      box.exec();
    }
    return false;
  }
  failureShown_ = false;
  // Recorded only after a successful write; a failed one returns earlier, leaving the document
  // marked as changed, so the next tick tries again.
  generation_ = generation;
  owned_ = true;
  document_.AutosaveWritten();
  return true;
}

void AutosaveKeeper::Discard() {
  if (!owned_ || !Usable()) return;
  RemoveAutosave(AutosaveFolder());
  owned_ = false;
}

void AutosaveKeeper::TakeOver(long long generation) {
  generation_ = std::max(generation_, generation);
  owned_ = true;
}

}  // namespace kaldo
