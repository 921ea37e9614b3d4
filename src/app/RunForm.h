#pragma once
// The animation view: the window in which a run is watched. It shows the net picture made before
// the run, the progress banner, a counter beside every queue position and the tokens of the run's
// token layer, takes the keys that pause, resume and stop the run, and is the run's RunView.
//
// Threads: the run calls the RunView functions from its own thread; each is carried out in the
// GUI thread while the run waits. The run hands the call over through atomics and wakes the GUI
// thread through a ThreadWaker; no Qt event crosses the threads. The GUI thread never waits for the
// run: stopping asks the run to stop, and the view closes only when the run has said it finished
// and its thread has been joined, so the tokens are released after the run stopped touching them.
#include <QAbstractScrollArea>
#include <QPicture>
#include <QPixmap>
#include <QString>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "model/Colour.h"
#include "script/UnitText.h"
#include "simulation/RunHeard.h"
#include "simulation/RunView.h"
#include "simulation/RunViewRules.h"
#include "simulation/TokenLayer.h"

class QEventLoop;

namespace kaldo {

class ThreadWaker;

class TRunForm : public QAbstractScrollArea, public RunView {
  Q_OBJECT
 public:
  explicit TRunForm(QWidget* parent = nullptr);
  ~TRunForm() override;

  // Called by the script editor's StartRun: creates the run on the working area's net with the
  // run length of the run length dialog and this view, reading procedures from `unit` (which must
  // outlive the run), and starts its thread.
  void StartRun(const UnitSource& unit);
  // The same with everything given; the view owns the run until it closes.
  void StartRun(Net& net, const UnitSource& unit, RunRequest request);

  // Shows the view maximised and modally; returns when it has closed (EndRunView done).
  void ShowModal();

  // Image1: the net picture. Loaded from a file written by RenderNetPicture; returns 0, or the
  // errno value of the failure (EBADMSG for a file that holds no picture).
  int LoadPicture(const QString& path);
  bool HasPicture() const { return hasPicture_; }
  void ClearPicture();
  // The view's colour (ColorRunForm_Default), applied by RenderNetPicture.
  void SetBackgroundColour(Colour colour);
  Colour BackgroundColour() const { return background_; }

  // SetKey: a release, a press and a release of the key, as if typed.
  Q_INVOKABLE void SetKey(int key);

  // What the view shows, for tests and screenshots.
  QStringList BannerLines() const { return bannerLines_; }
  QRect BannerRect() const;
  // "Par_" + element name of every queue counter.
  QStringList QueueCounterNames() const;
  std::optional<int> QueueCounterValue(const QString& elementName) const;
  std::optional<QPoint> QueueCounterPlace(const QString& elementName) const;
  // The drawn place of token k (content coordinates), none when it is not drawn (hidden).
  std::optional<QRect> TokenRect(int number) const;
  int DrawnTokenCount() const;
  QString ErrorText() const { return errorText_; }
  TRunHeard* Run() { return run_.get(); }
  bool RunEnded() const { return finished_; }
  // The takt before which the run waits for Space, 0 when it is not waiting.
  int PausedBeforeTakt() const { return pausedBefore_.load(); }
  int HorizontalPosition() const;
  int VerticalPosition() const;

  // RunView (called from the run's thread).
  void ShowWarning(const std::string& text) override;
  void ShowMessage(const std::string& text) override;
  void CreateQueueCounter(const std::string& elementName, TPoint place, int value) override;
  void ShowQueueCount(const std::string& elementName, int value) override;
  void ShowProgress(const std::string& firstLine, const std::string& secondLine) override;
  void TokensChanged() override;
  void Paused(int takt) override;
  void RunFinished(RunEnd end, int takt, const std::string& errorText) override;

 signals:
  void Closed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  // Wheel turns over the scroll bars go to the view's own wheel handler too.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private slots:
  void SyncTokens();
  void AfterRunFinished();

 private:
  struct QueueCounter {
    QPoint place;
    int value = 0;
    QPixmap picture;  // drawn when painted after a change of the value
  };
  struct DrawnToken {
    QRect rect;
    bool visible = false;
  };

  // Carries `work` out in the GUI thread and returns when it is done (the run's synchronous
  // calls). Once woken, the GUI thread serves the calls that follow each other closely for a
  // moment before it goes back to its event loop, so that a run making many calls a takt does
  // not pay two thread wake-ups for each.
  void InGuiThread(const std::function<void()>& work);
  void ServeRunCalls();
  // The GUI thread's answer to the run thread's wakes: serve a call, schedule a token repaint,
  // finish the run (each when its flag below was set).
  void OnWake();

  void FormKeyDown(RunViewKey key);
  void FormMouseWheel(int delta, bool ctrlHeld);
  void FormClose();
  void FormShow() {}
  void Act(RunViewAction action);
  void Scroll(bool horizontal, bool forward);
  void DestroyQueueCounters();
  void ShowBox(const QString& text, bool warning);

  QFont AnimeFont() const;
  QPixmap DrawCounter(int value) const;
  void DrawBanner();
  void PrepareTokenPicture();
  void UpdateContent(const QRect& contentRect);
  QRect ViewRect(const QRect& contentRect) const;
  void EnsureBackdrop();

  std::unique_ptr<TRunHeard> run_;
  TokenStyle tokenStyle_;
  bool finished_ = false;
  bool closeWanted_ = false;
  bool closing_ = false;
  RunEnd end_ = RunEnd::Completed;
  QEventLoop* modalLoop_ = nullptr;

  QPicture picture_;
  bool hasPicture_ = false;
  QPixmap backdrop_;  // the net picture behind the visible part of the view
  QPoint backdropOrigin_{-1, -1};
  Colour background_ = 0;

  QStringList bannerLines_;
  QPixmap banner_;
  QString errorText_;

  std::map<std::string, QueueCounter> counters_;
  std::vector<DrawnToken> drawn_;  // index = token number - 1
  int drawnVisible_ = 0;
  // Visible tokens per top-left corner: tokens stacked on one place look like the top one.
  std::map<std::pair<int, int>, int> stackAt_;
  QTimer syncTimer_;  // reads the token layer at most once a frame
  QPixmap tokenPicture_;
  std::atomic<bool> syncPending_{false};
  std::atomic<int> pausedBefore_{0};
  // The run's call waiting to be carried out; both threads spin briefly before they sleep.
  std::atomic<const std::function<void()>*> callWork_{nullptr};
  std::atomic<bool> callDone_{false};
  std::atomic<bool> guiServing_{false};
  std::atomic<bool> callWakePending_{false};
  std::atomic<bool> finishWakePending_{false};
  ThreadWaker* waker_ = nullptr;  // the run thread wakes the GUI thread through it
  std::mutex callMutex_;  // only for the sleeping side of callSignal_
  std::condition_variable callSignal_;
  bool detached_ = false;  // the view is being destroyed: calls of the run only let it go on
};

}  // namespace kaldo
