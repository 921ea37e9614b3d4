#include "simulation/RunHeard.h"

#include <algorithm>

#include "model/TextEncoding.h"
#include "simulation/RunEngine.h"
#include "simulation/RunWatching.h"
#include "simulation/StatisticsLog.h"

namespace kaldo {

TRunHeard::TRunHeard(Net& net, const UnitSource& unit, RunView& view, RunRequest request)
    : view_(view),
      request_(std::move(request)),
      engine_(std::make_unique<RunEngine>(net, unit, view, *this, Settings)),
      net_(net) {
  continuousRun_.store(request_.continuousAtStart);
  speed_.store(std::max(request_.taktsPerSecond, 0));
  pace_ = request_.paceClock ? request_.paceClock : std::make_shared<SteadyPaceClock>();
  if (request_.history) history_ = std::make_unique<RunHistory>(net, *request_.history);
}

TRunHeard::~TRunHeard() {
  if (thread_.joinable()) {
    Stop();
    thread_.join();
  }
}

void TRunHeard::Start() { thread_ = std::thread([this] { Execute(); }); }

void TRunHeard::Execute() {
  RunEnd end = RunEnd::Completed;
  std::string errorText;
  int takt = 0;
  try {
    if (net_.KolMark <= 0) {
      view_.ShowWarning(std::string(kNotAktualParametr));
      end = RunEnd::NoMarks;
    } else {
      engine_->SetUp();
      RecordHistory(0, true);
      view_.TaktDone(0);
      for (takt = 1; takt <= request_.RunLength; ++takt) {
        if (!WaitBeforeTakt(takt)) {
          end = RunEnd::Stopped;
          --takt;
          break;
        }
        currentTakt_.store(takt);
        const auto [left, done] = ProgressLines(request_.RunLength, takt);
        view_.ShowProgress(left, done);
        engine_->Takt(takt);
        RecordHistory(takt, true);
        view_.TaktDone(takt);
      }
      if (end == RunEnd::Completed) takt = request_.RunLength;
    }
  } catch (const RunFailure& failure) {
    end = RunEnd::ExpressionError;
    errorText = failure.what();
  } catch (const std::exception& failure) {
    // Not expected (memory exhausted, say); an exception leaving the run's thread would end
    // the whole program, so the run ends here and the view stays open with the reason.
    end = RunEnd::ExpressionError;
    errorText = Utf8ToCp1251("Прогон прерван: ") + failure.what();
  }
  if (end == RunEnd::ExpressionError) {
    // The tokens stay where the error left them, inside the takt: the last snapshot shows that.
    try {
      RecordHistory(std::max(takt, 0), false);
    } catch (const std::exception&) {
      // Out of memory again: the history keeps the takts before.
    }
  }
  outcome_ = end;
  ended_.store(true);
  view_.RunFinished(end, std::max(takt, 0), errorText);
}

void TRunHeard::RecordHistory(int takt, bool complete) {
  if (history_) history_->Record(takt, engine_->tokens(), complete);
}

bool TRunHeard::WaitBeforeTakt(int takt) {
  if (stopRequested_.load()) return false;
  if (continuousRun_.load() && !WaitForPace()) return false;
  // ContinuousRun off, also when it was switched off during the wait for the pace.
  if (!continuousRun_.load() && !WaitForResume(takt)) return false;
  lastTaktStart_ = pace_->Now();
  return true;
}

// Continuous running at a limited speed: a takt starts no sooner than one interval after the
// previous one started. The wait is the pause's own, so a resume starts the takt at once, and a
// stop or ContinuousRun switched off ends it at once.
bool TRunHeard::WaitForPace() {
  std::unique_lock lock(pauseMutex_);
  waiting_ = true;
  resumed_ = false;
  speedChanged_ = false;
  for (;;) {
    const int speed = speed_.load();
    if (speed <= 0 || !lastTaktStart_ || stopRequested_.load() || !continuousRun_.load()) break;
    const bool woken = pace_->WaitUntil(lock, pauseSignal_, *lastTaktStart_ + TaktInterval(speed), [this] {
      return resumed_ || speedChanged_ || stopRequested_.load() || !continuousRun_.load();
    });
    if (!woken || !speedChanged_) break;
    speedChanged_ = false;  // the same start, the new interval
  }
  waiting_ = false;
  resumed_ = false;
  return !stopRequested_.load();
}

bool TRunHeard::WaitForResume(int takt) {
  {
    std::unique_lock lock(pauseMutex_);
    if (stopRequested_.load()) return false;
    waiting_ = true;
    resumed_ = false;
  }
  // A resume that the view makes while being told of the pause counts: the run waits already.
  view_.Paused(takt);
  std::unique_lock lock(pauseMutex_);
  pauseSignal_.wait(lock, [this] { return resumed_ || stopRequested_.load(); });
  waiting_ = false;
  resumed_ = false;
  return !stopRequested_.load();
}

// The flag itself is one atomic; the lock only lets a wait for the pace see the change at once.
void TRunHeard::SetContinuousRun(bool on) {
  std::lock_guard lock(pauseMutex_);
  continuousRun_.store(on);
  pauseSignal_.notify_all();
}

void TRunHeard::ToggleContinuousRun() {
  std::lock_guard lock(pauseMutex_);
  bool current = continuousRun_.load();
  while (!continuousRun_.compare_exchange_weak(current, !current)) {
  }
  pauseSignal_.notify_all();
}

void TRunHeard::SetTaktsPerSecond(int taktsPerSecond) {
  std::lock_guard lock(pauseMutex_);
  speed_.store(std::max(taktsPerSecond, 0));
  speedChanged_ = true;
  pauseSignal_.notify_all();
}

bool TRunHeard::ContinuousRun() const { return continuousRun_.load(); }

void TRunHeard::Resume() {
  std::unique_lock lock(pauseMutex_);
  if (!waiting_) return;  // not remembered
  resumed_ = true;
  pauseSignal_.notify_all();
}

void TRunHeard::Stop() {
  continuousRun_.store(false);
  std::unique_lock lock(pauseMutex_);
  stopRequested_.store(true);
  pauseSignal_.notify_all();
}

void TRunHeard::Join() {
  if (thread_.joinable()) thread_.join();
}

RunEnd TRunHeard::Outcome() const { return outcome_; }

std::optional<std::string> TRunHeard::EndRunView() {
  if (closed_) return std::nullopt;
  closed_ = true;
  engine_->ReleaseRun();
  if (!engine_->StatLogOn()) return std::nullopt;
  const std::string error = WriteStatLog(StatisticsPath(), engine_->StatLog());
  if (error.empty()) return std::nullopt;
  return error;
}

TokenLayer& TRunHeard::Tokens() { return engine_->tokens(); }
const TokenLayer& TRunHeard::Tokens() const { return engine_->tokens(); }
std::string TRunHeard::RunMessage() const { return engine_->RunMessage(); }
std::vector<std::string> TRunHeard::StatLog() const { return engine_->StatLog(); }
bool TRunHeard::StatLogOn() const { return engine_->StatLogOn(); }

std::filesystem::path TRunHeard::StatisticsPath() const {
  return request_.statisticsPath.empty() ? DefaultStatisticsPath(request_.modelName)
                                         : request_.statisticsPath;
}

RunEngine& TRunHeard::Engine() { return *engine_; }

}  // namespace kaldo
