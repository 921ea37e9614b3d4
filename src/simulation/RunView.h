#pragma once
// The one interface through which a run reaches the view that shows it (the animation window,
// the headless runner of kaldo-cli, the scriptable view of the tests).
//
// Rules of the seam:
// - Every call is made from the run's thread and is synchronous: the run waits until it returns.
//   A GUI view forwards each call into its own thread with a blocking queued call.
// - Tokens are data (TokenLayer). The run writes them; the view reads them under
//   TokenLayer::LockForReading and asks TakeChanges which tokens changed since its last paint.
//   TokensChanged only says that something changed; a view may just schedule a repaint.
// - From its own thread, at any moment, the view may call TRunHeard::Resume (Space),
//   ToggleContinuousRun (F3) and Stop (Esc, F11). After Stop it must keep serving calls until
//   RunFinished arrives (the run may be inside a call into it), then TRunHeard::Join, then
//   TRunHeard::EndRunView, and only then drop its pictures of the tokens.
// Texts are Windows-1251.
#include <string>

#include "model/Net.h"

namespace kaldo {

enum class RunEnd {
  Completed,        // the last takt is done
  Stopped,          // a stop request was honoured
  ExpressionError,  // the run failed (RunFailureKind says how); the view stays open until closed
  NoMarks,          // the net has no marking element: nothing ran
};

// How a run that ended with RunEnd::ExpressionError failed.
enum class RunFailureKind {
  None,        // it did not fail
  Expression,  // a procedure could not be evaluated, or a value was no integer
  Limit,       // it reached a limit of a run (tokens per run, attributes per token)
  Memory,      // memory ran out ("Недостаточно памяти")
  Other,       // anything else that was not expected
};

// How a run ended, as the trace, the measures files and their readers name it: "completed",
// "stopped", "no-marks", "expression-error", "limit", "out-of-memory" or "error".
inline const char* RunEndWord(RunEnd end, RunFailureKind failure) {
  switch (end) {
    case RunEnd::Completed: return "completed";
    case RunEnd::Stopped: return "stopped";
    case RunEnd::NoMarks: return "no-marks";
    case RunEnd::ExpressionError: break;
  }
  switch (failure) {
    case RunFailureKind::Limit: return "limit";
    case RunFailureKind::Memory: return "out-of-memory";
    case RunFailureKind::Other: return "error";
    case RunFailureKind::None:
    case RunFailureKind::Expression: break;
  }
  return "expression-error";
}

class RunView {
 public:
  virtual ~RunView() = default;

  // The guard's warning box (one OK button); returns when it is dismissed.
  virtual void ShowWarning(const std::string& text) = 0;
  // A ShowMessage box (one OK button); returns when it is dismissed.
  virtual void ShowMessage(const std::string& text) = 0;

  // A queue position's counter picture, created at run start with its first value.
  virtual void CreateQueueCounter(const std::string& elementName, TPoint place, int value) = 0;
  // The queue position's counter shows a new value.
  virtual void ShowQueueCount(const std::string& elementName, int value) = 0;
  // The progress banner's two lines.
  virtual void ShowProgress(const std::string& firstLine, const std::string& secondLine) = 0;
  // False for a view without a banner: the run then writes no banner text at all.
  virtual bool ShowsProgress() const { return true; }

  // Tokens were created, placed or hidden since the last call (see TokenLayer::TakeChanges).
  virtual void TokensChanged() = 0;
  // False for a view that reads the tokens only within the run's calls into it, never from a
  // thread of its own: the run then writes them without taking their lock.
  virtual bool ReadsTokensFromItsThread() const { return true; }
  // False for a view that never asks the tokens which of them changed (TokenLayer::TakeChanges
  // and the serials): the run then keeps no record of it, unless its history does.
  virtual bool WatchesTokenChanges() const { return true; }

  // The run now waits before `takt` until it is resumed or stopped. A Resume made during this
  // call is honoured.
  virtual void Paused(int /*takt*/) {}
  // Set-up (takt 0) or a takt is complete; the net and the tokens show its outcome, and its
  // snapshot is recorded when the run keeps them (TRunHeard::History).
  virtual void TaktDone(int /*takt*/) {}

  // The last call of a run. `takt` is the takt in which it ended (0 when set-up did not end).
  // `errorText` names the procedure and the expression for RunEnd::ExpressionError, and is the
  // message of any other failure that ended the run. After it returns the run touches neither
  // the view nor the tokens. A view closes itself on Completed, Stopped and NoMarks and stays
  // open on ExpressionError until the user closes it.
  virtual void RunFinished(RunEnd end, int takt, const std::string& errorText) = 0;
};

// A view that shows nothing: for runs whose outcome is read from the net and the tokens.
class NullRunView : public RunView {
 public:
  void ShowWarning(const std::string&) override {}
  void ShowMessage(const std::string&) override {}
  void CreateQueueCounter(const std::string&, TPoint, int) override {}
  void ShowQueueCount(const std::string&, int) override {}
  void ShowProgress(const std::string&, const std::string&) override {}
  bool ShowsProgress() const override { return false; }
  void TokensChanged() override {}
  bool ReadsTokensFromItsThread() const override { return false; }
  bool WatchesTokenChanges() const override { return false; }
  void RunFinished(RunEnd, int, const std::string&) override {}
};

}  // namespace kaldo
