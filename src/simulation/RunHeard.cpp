#include "simulation/RunHeard.h"

#include "model/TextEncoding.h"
#include "simulation/RunEngine.h"
#include "simulation/StatisticsLog.h"

namespace kaldo {

namespace {

constexpr std::string_view kTaktsLeft = "Осталось тактов: ";
constexpr std::string_view kTaktsDone = "Прошло: ";

}  // namespace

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
      view_.TaktDone(0);
      for (takt = 1; takt <= request_.RunLength; ++takt) {
        if (stopRequested_.load() || (!continuousRun_.load() && !WaitBeforeTakt(takt))) {
          end = RunEnd::Stopped;
          --takt;
          break;
        }
        currentTakt_.store(takt);
        view_.ShowProgress(Utf8ToCp1251(kTaktsLeft) + std::to_string(request_.RunLength - takt),
                           Utf8ToCp1251(kTaktsDone) + std::to_string(takt));
        engine_->Takt(takt);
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
  outcome_ = end;
  ended_.store(true);
  view_.RunFinished(end, std::max(takt, 0), errorText);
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
