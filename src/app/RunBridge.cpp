#include "app/RunBridge.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <thread>

#include "model/TextEncoding.h"
#include "platform/ThreadWaker.h"

namespace kaldo {
namespace {

const QString kRunErrorPrefix = QStringLiteral("Моделирование остановлено: ");

constexpr int kSyncIntervalMs = 16;        // one reading of the token layer per frame
constexpr int kMovesForFullRepaint = 256;  // beyond this, one repaint of the view is cheaper
constexpr auto kLayerWait = std::chrono::milliseconds(4);  // for the run to let the view read its tokens
// How long the GUI thread keeps serving the run's calls before it goes back to its events (keys
// and painting wait at most this long), and how long it waits for the next call meanwhile.
constexpr auto kServeBudget = std::chrono::milliseconds(3);
constexpr auto kNextCallWait = std::chrono::microseconds(200);
constexpr auto kCallerSpin = std::chrono::microseconds(100);

QString FromCp1251(const std::string& text) { return QString::fromStdString(Cp1251ToUtf8(text)); }

}  // namespace

RunBridge::RunBridge(QObject* parent) : QObject(parent) {
  syncTimer_.setSingleShot(true);
  syncTimer_.setInterval(kSyncIntervalMs);
  connect(&syncTimer_, &QTimer::timeout, this, &RunBridge::OnFrame);
  waker_ = new ThreadWaker([this] { OnWake(); }, this);
}

RunBridge::~RunBridge() {
  if (!run_) return;
  // The run must not outlive the bridge. It may be waiting inside a call into this thread, so
  // serve its calls (doing nothing) until it has finished.
  detached_ = true;
  run_->Stop();
  while (!finished_) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  run_->Join();
}

// ---- the run ----

void RunBridge::Start(Net& net, const UnitSource& unit, RunRequest request) {
  if (run_) return;  // one run at a time
  finished_ = false;
  errorText_.clear();
  drawn_.clear();
  drawnVisible_ = 0;
  syncedSerial_ = 0;
  stackAt_.clear();
  latestCountOf_.clear();
  latestCounts_.clear();
  progressPending_.store(false);
  pauseTold_.store(0);
  run_ = std::make_unique<TRunHeard>(net, unit, *this, std::move(request));
  tokenStyle_ = run_->Tokens().Style();
  run_->Start();
}

void RunBridge::Resume() {
  if (!Going()) return;
  pauseTold_.store(0);
  pausedBefore_.store(0);
  run_->Resume();
  emit runStateChanged();
}

void RunBridge::ToggleContinuousRun() {
  if (!Going()) return;
  run_->ToggleContinuousRun();
  emit runStateChanged();
}

void RunBridge::Stop() {
  if (Going()) run_->Stop();
}

void RunBridge::SetTaktsPerSecond(int taktsPerSecond) {
  if (!Going()) return;
  run_->SetTaktsPerSecond(taktsPerSecond);
  emit runStateChanged();
}

std::optional<std::string> RunBridge::Release() {
  std::optional<std::string> statisticsError;
  if (run_) {
    run_->Join();
    statisticsError = run_->EndRunView();
  }
  drawn_.clear();
  drawnVisible_ = 0;
  syncedSerial_ = 0;
  stackAt_.clear();
  latestCountOf_.clear();
  latestCounts_.clear();
  counters_.clear();
  errorText_.clear();
  run_.reset();
  emit everythingChanged();
  return statisticsError;
}

// ---- the hand-over ----

void RunBridge::InGuiThread(const std::function<void()>& work) {
  if (QThread::currentThread() == thread()) {
    work();
    return;
  }
  // The GUI thread may be waiting for the token layer the run holds through its takt.
  const TokenLayer::Unheld unheld(run_->Tokens());
  callDone_.store(false);
  callWork_.store(&work);
  if (!guiServing_.load() && !callWakePending_.exchange(true)) waker_->Wake();
  // Most calls take microseconds: spin a little before sleeping on the signal.
  const auto spinEnd = std::chrono::steady_clock::now() + kCallerSpin;
  while (!callDone_.load()) {
    if (std::chrono::steady_clock::now() >= spinEnd) {
      std::unique_lock lock(callMutex_);
      callSignal_.wait(lock, [this] { return callDone_.load(); });
      break;
    }
    std::this_thread::yield();
  }
}

void RunBridge::OnWake() {
  if (callWakePending_.exchange(false)) ServeRunCalls();
  if ((syncPending_.load() || taktPending_.load()) && !syncTimer_.isActive()) syncTimer_.start();
  if (pauseWakePending_.exchange(false)) {
    // The run waits: the view gets its state before it hears of the pause.
    SyncView();
    if (const int takt = pauseTold_.exchange(0); takt > 0) pausedBefore_.store(takt);
    if (!detached_) emit runStateChanged();
  }
  if (finishWakePending_.exchange(false)) AfterRunFinished();
}

void RunBridge::OnFrame() {
  SyncView();
  if (taktPending_.exchange(false) && !detached_) emit runStateChanged();
}

void RunBridge::ServeRunCalls() {
  // Inside a call's own event loop (a message box) the outer loop below serves the next call.
  if (guiServing_.exchange(true)) return;
  const auto deadline = std::chrono::steady_clock::now() + kServeBudget;
  for (;;) {
    if (const std::function<void()>* work = callWork_.exchange(nullptr)) {
      (*work)();
      {
        std::lock_guard lock(callMutex_);
        callDone_.store(true);
      }
      callSignal_.notify_all();
      continue;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) break;
    // Wait a moment for the next call, without sleeping.
    const auto waitEnd = std::min(deadline, now + kNextCallWait);
    while (callWork_.load() == nullptr && std::chrono::steady_clock::now() < waitEnd)
      std::this_thread::yield();
    if (callWork_.load() == nullptr) break;
  }
  guiServing_.store(false);
  // A call stored while this loop was ending saw it still serving and posted nothing.
  if (callWork_.load() != nullptr && !callWakePending_.exchange(true)) waker_->Wake();
}

// ---- RunView ----

void RunBridge::ShowWarning(const std::string& text) {
  InGuiThread([this, &text] {
    if (!detached_) emit boxWanted(FromCp1251(text), true);
  });
}

void RunBridge::ShowMessage(const std::string& text) {
  InGuiThread([this, &text] {
    if (!detached_) emit boxWanted(FromCp1251(text), false);
  });
}

void RunBridge::CreateQueueCounter(const std::string& elementName, TPoint place, int value) {
  InGuiThread([&] {
    const auto [it, added] = counters_.try_emplace(elementName);
    QueueCounter& counter = it->second;
    emit contentChanged(counter.Rect());
    counter.place = QPoint(place.x, place.y);
    counter.value = value;
    emit contentChanged(counter.Rect());
    LatestCount*& latest = latestCountOf_[elementName];
    if (latest == nullptr) {
      latest = &latestCounts_.emplace_back();
      latest->counter = it;
    }
    latest->value.store(value);
  });
}

void RunBridge::ShowQueueCount(const std::string& elementName, int value) {
  const auto it = latestCountOf_.find(elementName);
  if (it == latestCountOf_.end()) return;
  it->second->value.store(value);
  LeftForFrame();
}

void RunBridge::ShowProgress(const std::string& firstLine, const std::string& secondLine) {
  {
    std::lock_guard lock(progressMutex_);
    progressFirst_.assign(firstLine);
    progressSecond_.assign(secondLine);
  }
  progressPending_.store(true);
  LeftForFrame();
}

void RunBridge::TokensChanged() {
  // The tokens are data the bridge reads itself: one pending reading is enough however many
  // changes the run makes before the GUI thread gets to it, and the run does not wait for it.
  LeftForFrame();
}

void RunBridge::LeftForFrame() {
  // A plain read first: while a reading is pending already, the run writes nothing shared.
  if (!syncPending_.load() && !syncPending_.exchange(true)) waker_->Wake();
}

void RunBridge::Paused(int takt) {
  pauseTold_.store(takt);
  pauseWakePending_.store(true);
  waker_->Wake();
}

void RunBridge::TaktDone(int /*takt*/) {
  // The takt's snapshot is recorded already; the view reads it at the next frame.
  if (!taktPending_.load() && !taktPending_.exchange(true)) waker_->Wake();
}

void RunBridge::RunFinished(RunEnd end, int /*takt*/, const std::string& errorText) {
  InGuiThread([&] {
    SyncProgress();
    SyncQueueCounts();
    finished_ = true;
    end_ = end;
    pausedBefore_.store(0);
    if (!errorText.empty()) {
      errorText_ = kRunErrorPrefix + FromCp1251(errorText);
      emit everythingChanged();
    }
  });
  // Joining the thread has to wait until this call has returned to it.
  finishWakePending_.store(true);
  waker_->Wake();
}

void RunBridge::AfterRunFinished() {
  if (!run_ || detached_) return;
  run_->Join();
  SyncView();
  taktPending_.store(false);
  emit runEnded();
  emit runStateChanged();
}

// ---- what the run left for the view ----

void RunBridge::SyncView() {
  syncPending_.store(false);
  syncTimer_.stop();
  SyncProgress();
  SyncQueueCounts();
  SyncTokens();
}

void RunBridge::SyncProgress() {
  if (!progressPending_.exchange(false)) return;
  {
    std::lock_guard lock(progressMutex_);
    progressLines_ = {FromCp1251(progressFirst_), FromCp1251(progressSecond_)};
  }
  emit progressChanged();
}

void RunBridge::SyncQueueCounts() {
  for (LatestCount& latest : latestCounts_) {
    const int value = latest.value.load();
    QueueCounter& counter = latest.counter->second;
    if (counter.value == value) continue;
    counter.value = value;
    emit contentChanged(counter.Rect());
  }
}

void RunBridge::SyncTokens() {
  if (!run_) return;
  TokenLayer& layer = run_->Tokens();
  const int side = std::max(tokenStyle_.size, 1);
  std::vector<QRect> dirty;
  bool repaintAll = false;
  // Under the layer's lock only the places are read, so that the run waits as little as can be.
  // The run holds the lock through its takts and lets the view in at its next write; a takt that
  // writes nothing for a while (a long procedure) leaves the tokens for a later frame rather
  // than keep the window waiting.
  struct Seen {
    int number;
    int left;
    int top;
    bool visible;
  };
  std::vector<Seen> seen;
  {
    auto lock = layer.TryLockForReading(kLayerWait);
    if (!lock.owns_lock()) {
      LeftForFrame();
      return;
    }
    const std::uint64_t since = layer.Released() ? 0 : syncedSerial_;
    const std::vector<int> changes = layer.TakeChanges(lock);
    seen.reserve(changes.size());
    if (drawn_.size() < static_cast<std::size_t>(layer.TokenCount()))
      drawn_.resize(static_cast<std::size_t>(layer.TokenCount()));
    // Most changes are waiting counts: a token whose place and visibility stayed since the last
    // reading is not read at all. After ReleaseAll every token is new.
    for (int number : changes) {
      if (number > layer.TokenCount() || layer.LastOtherChange(number) <= since) continue;
      const TFishkaImage* token = layer.Token(number);
      seen.push_back(Seen{number, token->Left, token->Top, token->Visible});
    }
    syncedSerial_ = layer.ChangeSerial();
  }
  if (seen.empty()) return;
  for (const Seen& token : seen) {
    DrawnToken& drawn = drawn_[static_cast<std::size_t>(token.number - 1)];
    const QRect rect(token.left, token.top, side, side);
    // Most changes are waiting counters: nothing to redraw for them.
    if (drawn.visible == token.visible && drawn.rect == rect) continue;
    if (drawn.visible) {
      auto it = stackAt_.find({drawn.rect.left(), drawn.rect.top()});
      if (it != stackAt_.end() && --it->second == 0) stackAt_.erase(it);
    }
    if (token.visible) ++stackAt_[{rect.left(), rect.top()}];
    if (!repaintAll) {
      if (drawn.visible) dirty.push_back(drawn.rect);
      if (token.visible) dirty.push_back(rect);
      repaintAll = dirty.size() > 2 * kMovesForFullRepaint;
    }
    drawnVisible_ += int(token.visible) - int(drawn.visible);
    drawn.rect = rect;
    drawn.visible = token.visible;
  }
  if (repaintAll) {
    emit everythingChanged();
  } else {
    for (const QRect& rect : dirty) emit contentChanged(rect);
  }
}

}  // namespace kaldo
