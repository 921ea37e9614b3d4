#pragma once
// The hand-over between a run's thread and the GUI thread: the RunView of a run that is watched
// in the animation view. The run calls it from its own thread, and what the calls change is kept
// here for the view to paint: the progress lines, the queue counters, where the tokens are drawn
// and the error text. The run does not wait for the view to paint: the progress lines, the queue
// counts and the tokens it changes are left for the GUI thread, which reads the latest of them at
// most once a frame, and before it says that the run pauses or ended. The other calls (message
// boxes, a new queue counter, the end) are carried out in the GUI thread while the run waits. The
// bridge paints nothing. It tells the view which part of the content changed, asks it for the
// message boxes the run shows, and says when the run has ended.
//
// Threads: the run hands its call over through atomics and wakes the GUI thread through a
// ThreadWaker; no Qt event crosses the threads. The GUI thread never waits for the run: Stop
// asks the run to stop, and the run is released (Release) only once it has said it finished and
// its thread has been joined, so the tokens go after the run stopped touching them.
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/Net.h"
#include "script/UnitText.h"
#include "simulation/RunHeard.h"
#include "simulation/RunView.h"
#include "simulation/TokenLayer.h"

namespace kaldo {

class ThreadWaker;

// Side of a queue counter's picture; it stays this size whatever the font.
inline constexpr int kQueueCounterSide = 15;

class RunBridge : public QObject, public RunView {
  Q_OBJECT
 public:
  struct QueueCounter {
    QPoint place;  // content coordinates of the picture's top-left corner
    int value = 0;
    QRect Rect() const { return QRect(place, QSize(kQueueCounterSide, kQueueCounterSide)); }
  };
  struct DrawnToken {
    QRect rect;  // content coordinates
    bool visible = false;
  };

  // Lives in the thread that creates it, the GUI thread.
  explicit RunBridge(QObject* parent = nullptr);
  // A run still going is stopped, and its calls are served (doing nothing) until it has
  // finished, so that it never outlives the bridge.
  ~RunBridge() override;

  // Makes the run on the net, the unit text and the request, and starts its thread. One run at
  // a time: while one is held, nothing happens.
  void Start(Net& net, const UnitSource& unit, RunRequest request);
  // The run, from Start until Release; null otherwise.
  TRunHeard* Run() const { return run_.get(); }
  // A run is held and has not said it finished.
  bool Going() const { return run_ != nullptr && !finished_; }
  // The run said it finished; how it ended.
  bool Finished() const { return finished_; }
  RunEnd End() const { return end_; }
  // The takt before which the run waits for a resume, 0 when it is not waiting.
  int PausedBeforeTakt() const { return pausedBefore_.load(); }

  // The view's keys (Space, F3, Esc and F11); each does nothing once the run has finished.
  void Resume();
  void ToggleContinuousRun();
  void Stop();
  // The speed of continuous running (+ and -), in takts per second, 0 for no limit.
  void SetTaktsPerSecond(int taktsPerSecond);
  // The run's snapshots of its takts; null without a run or when it keeps none.
  const RunHistory* History() const { return run_ ? run_->History() : nullptr; }

  // The data steps of closing the view: the run's thread joined, its tokens released, the
  // statistics file written, the queue counters and the error text gone, the run released.
  // Returns the statistics file's failure (Windows-1251), if there was one.
  std::optional<std::string> Release();

  // What the view paints, in the GUI thread.
  // The two lines of the last progress display (ShowProgress).
  const QStringList& ProgressLines() const { return progressLines_; }
  const std::map<std::string, QueueCounter>& QueueCounters() const { return counters_; }
  // Index: token number - 1.
  const std::vector<DrawnToken>& Tokens() const { return drawn_; }
  // Visible tokens per top-left corner: tokens stacked on one place look like the top one.
  const std::map<std::pair<int, int>, int>& Stacks() const { return stackAt_; }
  int DrawnTokenCount() const { return drawnVisible_; }
  const TokenStyle& Style() const { return tokenStyle_; }
  const QString& ErrorText() const { return errorText_; }

  // RunView (called from the run's thread).
  void ShowWarning(const std::string& text) override;
  void ShowMessage(const std::string& text) override;
  void CreateQueueCounter(const std::string& elementName, TPoint place, int value) override;
  void ShowQueueCount(const std::string& elementName, int value) override;
  void ShowProgress(const std::string& firstLine, const std::string& secondLine) override;
  void TokensChanged() override;
  void Paused(int takt) override;
  void TaktDone(int takt) override;
  void RunFinished(RunEnd end, int takt, const std::string& errorText) override;

 signals:
  // This part of the content (content coordinates) is to be painted again.
  void contentChanged(const QRect& contentRect);
  // Everything is to be painted again.
  void everythingChanged();
  // The progress lines changed: the banner is drawn again.
  void progressChanged();
  // A message box of the run (a warning, or a ShowMessage box); the run waits until the
  // receiver returns, so the receiver shows the box modally.
  void boxWanted(const QString& text, bool warning);
  // The run has finished and its thread is joined; the tokens show where the run left them.
  void runEnded();
  // The run paused, went on, did takts, changed its speed or ended: what the view says of its
  // state is to be shown again. While takts follow each other, at most once a frame.
  void runStateChanged();

 private:
  // Carries `work` out in the GUI thread and returns when it is done (the run's synchronous
  // calls). Once woken, the GUI thread serves the calls that follow each other closely for a
  // moment before it goes back to its event loop, so that a run making many calls a takt does
  // not pay two thread wake-ups for each.
  void InGuiThread(const std::function<void()>& work);
  void ServeRunCalls();
  // The GUI thread's answer to the run thread's wakes: serve a call, schedule reading the
  // tokens, finish the run (each when its flag below was set).
  void OnWake();
  // Once a frame while the run changes things: the tokens read, the new takts told.
  void OnFrame();
  // Takes what the run left since the last time: the progress lines, the queue counts and the
  // tokens.
  void SyncView();
  void SyncProgress();
  void SyncQueueCounts();
  void SyncTokens();
  // The run left something for the next frame.
  void LeftForFrame();
  void AfterRunFinished();

  std::unique_ptr<TRunHeard> run_;
  TokenStyle tokenStyle_;
  bool finished_ = false;
  RunEnd end_ = RunEnd::Completed;
  bool detached_ = false;  // the bridge is being destroyed: calls of the run only let it go on

  QStringList progressLines_;
  QString errorText_;
  std::map<std::string, QueueCounter> counters_;
  // Each queue counter's latest count from the run. Entries are added only in the GUI thread
  // while the run waits (CreateQueueCounter), so the run may look names up without a lock.
  struct LatestCount {
    std::atomic<int> value{0};
    std::map<std::string, QueueCounter>::iterator counter;
  };
  std::deque<LatestCount> latestCounts_;
  std::unordered_map<std::string, LatestCount*> latestCountOf_;
  // The run's latest progress lines, and whether the view has them.
  std::mutex progressMutex_;
  std::string progressFirst_;
  std::string progressSecond_;
  std::atomic<bool> progressPending_{false};
  std::vector<DrawnToken> drawn_;
  int drawnVisible_ = 0;
  std::uint64_t syncedSerial_ = 0;  // the token layer's change serial at the last reading
  std::map<std::pair<int, int>, int> stackAt_;

  QTimer syncTimer_;  // reads the token layer at most once a frame
  std::atomic<bool> syncPending_{false};   // the run left something since the last frame
  std::atomic<bool> taktPending_{false};   // takts done since the last frame
  std::atomic<bool> pauseWakePending_{false};
  std::atomic<int> pausedBefore_{0};
  std::atomic<int> pauseTold_{0};  // the run's pause, made known once the view has its state
  // The run's call waiting to be carried out; both threads spin briefly before they sleep.
  std::atomic<const std::function<void()>*> callWork_{nullptr};
  std::atomic<bool> callDone_{false};
  std::atomic<bool> guiServing_{false};
  std::atomic<bool> callWakePending_{false};
  std::atomic<bool> finishWakePending_{false};
  ThreadWaker* waker_ = nullptr;  // the run thread wakes the GUI thread through it
  std::mutex callMutex_;          // only for the sleeping side of callSignal_
  std::condition_variable callSignal_;
};

}  // namespace kaldo
