#pragma once
// What the animation view tells about a run besides the net: the speed of continuous running and
// its steps, the run's state line, the progress lines of a takt, and which takt it shows while
// looking back. Texts are Windows-1251.
#include <optional>
#include <string>
#include <utility>

#include "simulation/RunView.h"

namespace kaldo {

class RunHistory;

// ---- speed ----

// The steps + and − go through, in takts per second. 0 is no limit: faster than the last step.
inline constexpr int kSpeedSteps[] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000};

// The next step above `speed` (no limit above the last); no limit stays.
int FasterSpeed(int speed);
// The next step below `speed` (the last step below no limit); the first step stays.
int SlowerSpeed(int speed);
// "Скорость: 10 такт/с", or "Скорость: без ограничения" for 0.
std::string SpeedText(int speed);

// ---- the run's state ----

enum class RunPhase {
  SettingUp,  // before the run first waits or runs a takt
  Paused,     // waiting before a takt for Space
  Running,
  Ended,      // see RunState::end
};

struct RunState {
  RunPhase phase = RunPhase::SettingUp;
  RunEnd end = RunEnd::Completed;  // for RunPhase::Ended
  int takt = 0;                    // the last takt done, or the one under way while running
  int runLength = 0;
  int tokensAlive = 0;
  int speed = 0;                   // takts per second, 0 for no limit
};

// "Пауза · такт 5 из 100 · фишек в сети: 12 · Скорость: 10 такт/с". A run ends completed,
// stopped by the user, without marking elements, or by an error: every other end the run can
// report is an error.
std::string RunStateLine(const RunState& state);
// The keys that act in this state, as a line for the user.
std::string KeyHints(RunPhase phase, bool lookingBack);

// ---- progress ----

// The banner's first and second lines once takt `takt` of a run of `runLength` takts is under
// way: "Осталось тактов: " + (runLength - takt), "Прошло: " + takt.
std::pair<std::string, std::string> ProgressLines(int runLength, int takt);
// The banner's third line while an earlier takt is shown: "Просмотр такта N".
std::string LookingBackLine(int takt);

// ---- looking back ----

// Which takt the view shows: the latest one, or an earlier one the history keeps. Stepping only
// changes what is shown, never the run.
class LookBack {
 public:
  // The earlier takt shown, none for the latest.
  std::optional<int> Shown() const { return shown_; }
  bool Active() const { return shown_.has_value(); }
  // PgUp: one takt further back when the history keeps it. True when the shown takt changed.
  bool Back(const RunHistory& history);
  // PgDn: one takt nearer the latest, which is shown again after the last earlier one.
  bool Forward(const RunHistory& history);
  // Space or F3 while looking back: the latest takt again. True when that changed anything.
  bool ReturnToLatest();

 private:
  std::optional<int> shown_;
};

}  // namespace kaldo
