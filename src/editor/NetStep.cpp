/*
 * Hands the undo or redo of one recorded net change to the callback given at construction.
 */
#include "editor/NetStep.h"

namespace kaldo {

NetStep::NetStep(NetChange change, const QString& text,
                       std::function<void(const NetChange&, bool redo)> apply)
    : QUndoCommand(text), change_(std::move(change)), apply_(std::move(apply)) {}

void NetStep::undo() { apply_(change_, false); }

void NetStep::redo() {
  if (made_) {
    // QUndoStack::push calls redo at once; clearing the flag here lets later calls through.
    made_ = false;
    return;
  }
  apply_(change_, true);
}

}  // namespace kaldo
