/*
 * Builds the texts that describe a run, and steps its speed and the takt on show. The text
 * functions convert UTF-8 literals to Windows-1251 before joining them with numbers, so a line
 * holds one encoding. LookBack keeps just the number of an earlier takt; the history passed to
 * each call decides which takts can be shown.
 */
#include "simulation/RunWatching.h"

#include <algorithm>
#include <iterator>

#include "model/TextEncoding.h"
#include "simulation/RunHistory.h"

namespace kaldo {

namespace {

constexpr std::string_view kSeparator = " · ";

std::string Cp(std::string_view utf8) { return Utf8ToCp1251(utf8); }

std::string PhaseWord(const RunState& state) {
  switch (state.phase) {
    case RunPhase::SettingUp: return Cp("Подготовка");
    case RunPhase::Paused: return Cp("Пауза");
    case RunPhase::Running: return Cp("Идёт прогон");
    case RunPhase::Ended: break;
  }
  switch (state.end) {
    case RunEnd::Completed: return Cp("Завершён");
    case RunEnd::Stopped: return Cp("Остановлен пользователем");
    case RunEnd::NoMarks: return Cp("Не начат: в сети нет маркировок");
    default: return Cp("Прерван ошибкой");
  }
}

}  // namespace

int FasterSpeed(int speed) {
  if (speed <= 0) return 0;
  // upper_bound finds the first step strictly above, so a speed between steps moves up too: 10 and
  // 15 both give 20, and 1000 gives 0, no limit.
  const auto next = std::upper_bound(std::begin(kSpeedSteps), std::end(kSpeedSteps), speed);
  return next == std::end(kSpeedSteps) ? 0 : *next;
}

int SlowerSpeed(int speed) {
  if (speed <= 0) return *std::prev(std::end(kSpeedSteps));
  // lower_bound finds the first step not below the speed, so the one before it is strictly slower:
  // 10 gives 5, 15 gives 10, and 1 stays 1.
  const auto below = std::lower_bound(std::begin(kSpeedSteps), std::end(kSpeedSteps), speed);
  return below == std::begin(kSpeedSteps) ? kSpeedSteps[0] : *std::prev(below);
}

std::string SpeedText(int speed) {
  if (speed <= 0) return Cp("Скорость: без ограничения");
  return Cp("Скорость: ") + std::to_string(speed) + Cp(" такт/с");
}

std::string RunStateLine(const RunState& state) {
  const std::string separator = Cp(kSeparator);
  return PhaseWord(state) + separator + Cp("такт ") + std::to_string(state.takt) + Cp(" из ") +
         std::to_string(state.runLength) + separator + Cp("фишек в сети: ") + std::to_string(state.tokensAlive) +
         separator + SpeedText(state.speed);
}

std::string KeyHints(RunPhase phase, bool lookingBack) {
  // Looking back is tested before the phase because Space and F3 then return to the latest takt
  // instead of steering the run.
  if (lookingBack) return Cp("PgUp, PgDn — такт назад, вперёд · Пробел, F3 — к последнему такту · Esc — выход");
  switch (phase) {
    case RunPhase::SettingUp:
    case RunPhase::Running:
      return Cp("F3 — пауза после такта · +, - — скорость · щелчок — сведения · Esc — выход");
    case RunPhase::Paused:
      return Cp("Пробел — такт · F3 и Пробел — без пауз · +, - — скорость · PgUp, PgDn — прошлые такты · "
                "щелчок — сведения · Esc — выход");
    case RunPhase::Ended: break;
  }
  return Cp("PgUp, PgDn — прошлые такты · щелчок — сведения · Esc — закрыть окно");
}

// The words are converted once: a view asks for these lines every takt.
std::pair<std::string, std::string> ProgressLines(int runLength, int takt) {
  static const std::string left = Cp("Осталось тактов: ");
  static const std::string done = Cp("Прошло: ");
  return {left + std::to_string(runLength - takt), done + std::to_string(takt)};
}

std::string LookingBackLine(int takt) { return Cp("Просмотр такта ") + std::to_string(takt); }

bool LookBack::Back(const RunHistory& history) {
  const auto latest = history.Latest();
  if (!latest) return false;
  // The first step back counts from the latest takt, later ones from the takt shown: with 8 as the
  // latest, 7 and then 6. If the history lacks the target, shown_ stays as it was.
  const int target = shown_.value_or(latest->Takt()) - 1;
  if (!history.At(target)) return false;
  shown_ = target;
  return true;
}

bool LookBack::Forward(const RunHistory& history) {
  if (!shown_) return false;
  const auto latest = history.Latest();
  const int target = *shown_ + 1;
  // Reaching the latest takt clears shown_ instead of storing its number, so the view follows the
  // run again. With 8 as the latest, 6 steps to 7, and the next step resets. A target the history
  // no longer keeps also leads back to the latest.
  if (!latest || target >= latest->Takt() || !history.At(target)) {
    shown_.reset();
  } else {
    shown_ = target;
  }
  return true;
}

bool LookBack::ReturnToLatest() {
  if (!shown_) return false;
  shown_.reset();
  return true;
}

}  // namespace kaldo
