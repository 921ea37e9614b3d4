#pragma once
// The open model's autosave: while the model is modified, every AutosaveSeconds (a setting; 0
// turns it off) its two files as they are now go to the autosave folder (model/Autosave.h), when
// anything changed since the last time. Once the changes are saved or given up (the model is no
// longer modified, or it ends) the autosave goes. Only what this session wrote, or took over
// when it restored a left autosave, is ever removed here.
#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>
#include <string>

#include "model/Autosave.h"

class QWidget;

namespace kaldo {

class ModelDocument;

// The model's files as they would be saved now.
struct AutosaveSnapshot {
  std::string modelBytes;
  std::string unitTextBytes;
  std::string modelPath;  // the model's own N.ALF, "" for a model never saved
};

class AutosaveKeeper : public QObject {
  Q_OBJECT
 public:
  // `snapshot` gives what to write now, none when nothing may be written (no open model, a run
  // reading the net). Failures are told once in a box over `messageParent`, until a write works
  // again.
  AutosaveKeeper(ModelDocument& document, std::function<std::optional<AutosaveSnapshot>()> snapshot,
                 QWidget* messageParent);

  // The interval of the settings, after they were read or changed.
  void FollowSetting();
  // Writes the autosave now if the model changed since the last one. True when one was written.
  bool WriteNow();
  // The autosave this session wrote or took over goes.
  void Discard();
  // A left autosave of that generation was restored: it is this session's from now on.
  void TakeOver(long long generation);
  // False while another session (of another data folder) holds the autosave folder: this one
  // then neither writes there nor offers what is left there.
  bool Usable() const { return lock_ != AutosaveLock::State::Taken; }

  QTimer& Timer() { return timer_; }

 private:
  void ModifiedChanged(bool modified);

  ModelDocument& document_;
  std::function<std::optional<AutosaveSnapshot>()> snapshot_;
  QWidget* messageParent_;
  QTimer timer_;
  AutosaveLock folderLock_;
  AutosaveLock::State lock_ = AutosaveLock::State::Failed;
  long long generation_ = 0;  // the last one written or taken over
  bool owned_ = false;
  bool failureShown_ = false;
};

}  // namespace kaldo
