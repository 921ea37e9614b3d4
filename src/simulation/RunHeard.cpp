#include "simulation/RunHeard.h"

#include <new>
#include <system_error>

#include "model/TextEncoding.h"
#include "simulation/RunEngine.h"
#include "simulation/StatisticsLog.h"

namespace kaldo {

namespace {

constexpr std::string_view kTaktsLeft = "Осталось тактов: ";
constexpr std::string_view kTaktsDone = "Прошло: ";
constexpr std::size_t kMemoryReserve = std::size_t{4} << 20;

// The banner's two lines for takt `takt` of a run of `length` takts (the texts converted once).
std::pair<std::string, std::string> ProgressLines(int length, int takt) {
  static const std::string left = Utf8ToCp1251(kTaktsLeft);
  static const std::string done = Utf8ToCp1251(kTaktsDone);
  return {left + std::to_string(length - takt), done + std::to_string(takt)};
}

}  // namespace

std::string OutOfMemoryText(int takt) {
  return takt > 0 ? Utf8ToCp1251("Недостаточно памяти: прогон остановлен на такте ") + std::to_string(takt)
                  : Utf8ToCp1251("Недостаточно памяти: прогон остановлен до первого такта");
}

TRunHeard::TRunHeard(Net& net, const UnitSource& unit, RunView& view, RunRequest request)
    : view_(view),
      request_(std::move(request)),
      engine_(std::make_unique<RunEngine>(net, unit, view, *this, Settings)),
      net_(net) {
  continuousRun_.store(request_.continuousAtStart);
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
      view_.TaktDone(0);
      const bool showsProgress = view_.ShowsProgress();
      for (takt = 1; takt <= request_.RunLength; ++takt) {
        if (stopRequested_.load() || (!continuousRun_.load() && !WaitBeforeTakt(takt))) {
          end = RunEnd::Stopped;
          --takt;
          break;
        }
        currentTakt_.store(takt, std::memory_order_release);
        if (showsProgress) {
          const auto [first, second] = ProgressLines(request_.RunLength, takt);
          view_.ShowProgress(first, second);
        }
        engine_->Takt(takt);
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
  Finish(end, std::max(takt, 0), errorText);
}

bool TRunHeard::WaitBeforeTakt(int takt) {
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

void TRunHeard::SetContinuousRun(bool on) { continuousRun_.store(on); }

void TRunHeard::ToggleContinuousRun() {
  bool current = continuousRun_.load();
  while (!continuousRun_.compare_exchange_weak(current, !current)) {
  }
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
    engine_->ReleaseRun();
    if (std::string error = engine_->FinishStatLog(); !error.empty()) return error;
  } catch (const std::bad_alloc&) {
    return Utf8ToCp1251("Недостаточно памяти: файл статистики не записан");
  }
  return std::nullopt;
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
