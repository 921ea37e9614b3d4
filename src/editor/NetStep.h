#pragma once
// One undoable edit of the net on the working area's undo stack: a thin wrapper around the
// change the core recorded, which the working area takes back and does again.
#include <QUndoCommand>
#include <functional>

#include "model/NetChange.h"

namespace kaldo {

class NetStep : public QUndoCommand {
 public:
  // `apply` puts the net into the state before (undo, false) or after (redo, true) the change.
  // The edit has already been made when the command is pushed: its first redo does nothing.
  NetStep(NetChange change, const QString& text, std::function<void(const NetChange&, bool redo)> apply);

  void undo() override;
  void redo() override;

 private:
  NetChange change_;
  std::function<void(const NetChange&, bool)> apply_;
  bool made_ = true;
};

}  // namespace kaldo
