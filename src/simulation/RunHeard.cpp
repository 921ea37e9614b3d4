#include "simulation/RunHeard.h"

#include <algorithm>
#include <new>
#include <system_error>

#include "model/TextEncoding.h"
#include "simulation/RunEngine.h"
#include "simulation/RunWatching.h"
#include "simulation/StatisticsLog.h"

namespace kaldo {

namespace {

constexpr std::size_t kMemoryReserve = std::size_t{4} << 20;

}  // namespace

std::string OutOfMemoryText(int takt) {
  return takt > 0 ? Utf8ToCp1251("Недостаточно памяти: прогон остановлен на такте ") + std::to_string(takt)
                  : Utf8ToCp1251("Недостаточно памяти: прогон остановлен до первого такта");
}

TRunHeard::TRunHeard(Net& net, const UnitSource& unit, RunView& view, RunRequest request)
    : view_(view),
      request_(std::move(request)),
      ownRandom_(request_.clock ? std::make_unique<RandomGenerator>(request_.clock) : nullptr),
      random_(ownRandom_ ? ownRandom_.get() : &ProcessRandomGenerator()),
      engine_(std::make_unique<RunEngine>(net, unit, view, *this, request_.settings ? *request_.settings : Settings)),
      net_(net) {
  continuousRun_.store(request_.continuousAtStart);
  speed_.store(std::max(request_.taktsPerSecond, 0));
  pace_ = request_.paceClock ? request_.paceClock : std::make_shared<SteadyPaceClock>();
  if (request_.history) {
    history_ = std::make_unique<RunHistory>(net, *request_.history);
    engine_->tokens().SetChangesWatched(true);  // the snapshots are made from the changes
  }
  engine_->Measures().SetEnabled(request_.measures);
}

TRunHeard::~TRunHeard() {
  if (thread_.joinable()) {
    Stop();
    thread_.join();
  }
}

void TRunHeard::Start() {
  try {
    thread_ = std::thread([this] { Execute(); });
  } catch (const std::system_error&) {
    // No thread to be had (memory or the process's threads exhausted): the run ends before it
    // began, through the same last call as any other end.
    failure_ = RunFailureKind::Memory;
    Finish(RunEnd::ExpressionError, 0, Utf8ToCp1251("Недостаточно памяти: прогон не начат (нет потока для него)"));
  }
}

void TRunHeard::Finish(RunEnd end, int takt, const std::string& errorText) {
  outcome_ = end;
  ended_.store(true);
  try {
    view_.RunFinished(end, takt, errorText);
  } catch (const std::exception&) {
    // A view that cannot take the last call (memory gone again) must not end the program.
  }
}

void TRunHeard::Execute() {
  RunEnd end = RunEnd::Completed;
  std::string errorText;
  int takt = 0;
  auto failed = [&](RunFailureKind kind, std::string text) {
    end = RunEnd::ExpressionError;
    failure_ = kind;
    errorText = std::move(text);
  };
  // Given back when memory runs out, so that the message and the end of the run still find room;
  // the converters the messages need are opened before that can happen.
  std::unique_ptr<char[]> reserve(new (std::nothrow) char[kMemoryReserve]);
  OpenTextConverters();
  try {
    if (net_.KolMark <= 0) {
      view_.ShowWarning(std::string(kNotAktualParametr));
      end = RunEnd::NoMarks;
    } else {
      engine_->SetUp();
      RecordHistory(0, true);
      view_.TaktDone(0);
      const bool showsProgress = view_.ShowsProgress();
      for (takt = 1; takt <= request_.RunLength; ++takt) {
        if (!WaitBeforeTakt(takt)) {
          end = RunEnd::Stopped;
          --takt;
          break;
        }
        currentTakt_.store(takt, std::memory_order_release);
        if (showsProgress) {
          const auto [first, second] = ProgressLines(request_.RunLength, takt);
          view_.ShowProgress(first, second);
        }
        {
          // A view reading the tokens from its own thread gets them between two writes.
          TokenLayer::Hold hold(engine_->tokens());
          engine_->Takt(takt);
        }
        RecordHistory(takt, true);
        view_.TaktDone(takt);
      }
      if (end == RunEnd::Completed) takt = request_.RunLength;
    }
  } catch (const RunLimitReached& failure) {
    failed(RunFailureKind::Limit, failure.what());
  } catch (const RunFailure& failure) {
    failed(RunFailureKind::Expression, failure.what());
  } catch (const std::bad_alloc&) {
    // Anywhere in the run, the view's calls included: the run ends with the reason, and the
    // tokens made so far stay for the view until it closes.
    reserve.reset();
    failed(RunFailureKind::Memory, OutOfMemoryText(std::max(takt, 0)));
  } catch (const std::length_error&) {  // a table asked to grow past what memory can hold
    reserve.reset();
    failed(RunFailureKind::Memory, OutOfMemoryText(std::max(takt, 0)));
  } catch (const std::exception& failure) {
    // Not expected; an exception leaving the run's thread would end the whole program, so the
    // run ends here and the view stays open with the reason.
    failed(RunFailureKind::Other, Utf8ToCp1251("Прогон прерван: ") + failure.what());
  }
  reserve.reset();
  if (end == RunEnd::ExpressionError) {
    // The tokens stay where the error left them, inside the takt: the last snapshot shows that.
    try {
      RecordHistory(std::max(takt, 0), false);
    } catch (const std::exception&) {
      // Out of memory again: the history keeps the takts before.
    }
  }
  Finish(end, std::max(takt, 0), errorText);
}

void TRunHeard::RecordHistory(int takt, bool complete) {
  if (history_) history_->Record(takt, engine_->tokens(), complete);
}

bool TRunHeard::WaitBeforeTakt(int takt) {
  if (stopRequested_.load()) return false;
  // Continuous running at full speed waits for nothing: no lock, no clock read. The first takt
  // after a speed limit is set then starts at once.
  if (continuousRun_.load() && speed_.load() <= 0) {
    lastTaktStart_.reset();
    return true;
  }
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
  try {
    if (request_.resultsAtEnd) request_.resultsAtEnd(Results());
    engine_->ReleaseRun();
    if (std::string error = engine_->FinishStatLog(); !error.empty()) return error;
  } catch (const std::bad_alloc&) {
    return Utf8ToCp1251("Недостаточно памяти: файл статистики не записан");
  }
  return std::nullopt;
}

const RunMeasures& TRunHeard::Measures() const { return engine_->Measures(); }

RunResults TRunHeard::Results() const {
  RunResults results = engine_->Measures().Results();
  results.runLength = request_.RunLength;
  results.end = outcome_;
  results.failure = failure_;
  return results;
}

TokenLayer& TRunHeard::Tokens() { return engine_->tokens(); }
const TokenLayer& TRunHeard::Tokens() const { return engine_->tokens(); }
std::string TRunHeard::RunMessage() const { return engine_->RunMessage(); }
bool TRunHeard::StatLogOn() const { return engine_->StatLogOn(); }

std::filesystem::path TRunHeard::StatisticsPath() const {
  return request_.statisticsPath.empty() ? DefaultStatisticsPath(request_.modelName)
                                         : request_.statisticsPath;
}

RunEngine& TRunHeard::Engine() { return *engine_; }

}  // namespace kaldo
