// What the animation view tells about a run: the speed steps, the state line, the progress
// lines, looking back through the history, what a click picks and the details it shows.
#include <gtest/gtest.h>

#include <tuple>

#include "TestRunView.h"
#include "model/TextEncoding.h"
#include "simulation/RunDetails.h"
#include "simulation/RunWatching.h"

namespace kaldo::test {
namespace {

std::string Utf8(const std::string& cp1251) { return Cp1251ToUtf8(cp1251); }

TEST(RunWatching, SpeedSteps) {
  const std::tuple<int, int, int> cases[] = {
      // speed, one step faster, one step slower
      {0, 0, 1000},    // no limit is the fastest; slower starts at the last step
      {1000, 0, 500},
      {1, 2, 1},       // the first step is the slowest
      {10, 20, 5},
      {7, 10, 5},      // a value between steps (from the settings file) goes to its neighbours
      {999, 1000, 500},
  };
  for (const auto& [speed, faster, slower] : cases) {
    EXPECT_EQ(FasterSpeed(speed), faster) << speed;
    EXPECT_EQ(SlowerSpeed(speed), slower) << speed;
  }
  EXPECT_EQ(Utf8(SpeedText(10)), "Скорость: 10 такт/с");
  EXPECT_EQ(Utf8(SpeedText(0)), "Скорость: без ограничения");
}

TEST(RunWatching, StateLineForEveryState) {
  const std::tuple<RunPhase, RunEnd, std::string> cases[] = {
      {RunPhase::SettingUp, RunEnd::Completed, "Подготовка"},
      {RunPhase::Paused, RunEnd::Completed, "Пауза"},
      {RunPhase::Running, RunEnd::Completed, "Идёт прогон"},
      {RunPhase::Ended, RunEnd::Completed, "Завершён"},
      {RunPhase::Ended, RunEnd::Stopped, "Остановлен пользователем"},
      {RunPhase::Ended, RunEnd::ExpressionError, "Прерван ошибкой"},
      {RunPhase::Ended, RunEnd::NoMarks, "Не начат: в сети нет маркировок"},
      // An end the run may report one day (a limit, memory) is an error to the user.
      {RunPhase::Ended, static_cast<RunEnd>(99), "Прерван ошибкой"},
  };
  for (const auto& [phase, end, word] : cases) {
    RunState state{phase, end, 5, 100, 12, 10};
    EXPECT_EQ(Utf8(RunStateLine(state)), word + " · такт 5 из 100 · фишек в сети: 12 · Скорость: 10 такт/с");
  }
  EXPECT_NE(KeyHints(RunPhase::Paused, false), KeyHints(RunPhase::Paused, true));
}

TEST(RunWatching, ProgressAndLookingBackLines) {
  const auto [first, second] = ProgressLines(10, 3);
  EXPECT_EQ(Utf8(first), "Осталось тактов: 7");
  EXPECT_EQ(Utf8(second), "Прошло: 3");
  EXPECT_EQ(Utf8(ProgressLines(1, 1).first), "Осталось тактов: 0");
  EXPECT_EQ(Utf8(LookingBackLine(12)), "Просмотр такта 12");
}

// A queue fed every takt: a history of takts 0 .. 6 with the two earliest let go.
struct QueueRun : RunFixture {
  explicit QueueRun(int historyTakts = 4, int attributes = 0) {
    Settings.KolAtribFishki = attributes;
    mark = &build.Add(kMark);
    queue = &build.Add(kOval);
    clerk = &build.Add(kPerexod, 100);  // serves no one while the run lasts
    hall = &build.Add(kCircle);
    build.Arc(*mark, *queue);
    build.Chain({queue, clerk, hall});
    history = HistoryLimits{historyTakts, kHistoryMemoryCap};
    Run(MakeUnit({"CreateFishka_One := CIRCLE1;"}), 6);
  }
  const RunHistory& History() { return *run->History(); }
  TimageS* mark;
  TimageS* queue;
  TimageS* clerk;
  TimageS* hall;
};

TEST(RunWatching, LookingBackStepsThroughTheTaktsKept) {
  QueueRun r;  // takts 2 .. 6 kept
  LookBack look;
  EXPECT_FALSE(look.Forward(r.History()));  // already at the latest
  std::vector<int> shown;
  while (look.Back(r.History())) shown.push_back(*look.Shown());
  EXPECT_EQ(shown, (std::vector<int>{5, 4, 3, 2}));
  EXPECT_EQ(look.Shown(), 2);  // the earliest kept stays shown
  EXPECT_TRUE(look.Forward(r.History()));
  EXPECT_EQ(look.Shown(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(look.Forward(r.History()));
  EXPECT_FALSE(look.Active());  // after takt 5 the latest again
  EXPECT_TRUE(look.Back(r.History()));
  EXPECT_TRUE(look.ReturnToLatest());
  EXPECT_FALSE(look.Active());
  EXPECT_FALSE(look.ReturnToLatest());

  QueueRun none(/*historyTakts=*/0);
  EXPECT_FALSE(look.Back(none.History()));
  EXPECT_FALSE(look.Active());
}

TEST(RunWatching, AClickPicksTheTopTokenThenTheOnesBelowItThenTheElement) {
  QueueRun r;  // tokens 1 (from main, on the hall) and 2 .. 7 on the queue
  const auto snapshot = r.History().Latest();
  const auto& elements = r.History().Elements();
  const int size = Settings.SizeFishka_Default;
  const TPoint onQueue{r.queue->Left + r.queue->Width / 2, r.queue->Top + r.queue->Height / 2};
  const TPoint queueEdge{r.queue->Left + 1, r.queue->Top + 1};
  const TPoint onHall{r.hall->Left + r.hall->Width / 2, r.hall->Top + r.hall->Height / 2};
  const std::size_t queueIndex = *r.History().ElementIndex(r.queue->Name);
  const std::size_t clerkIndex = *r.History().ElementIndex(r.clerk->Name);
  const Pick nothing;
  const Pick token7{Pick::Kind::Token, 7, 0};
  const struct {
    TPoint at;
    Pick current;
    Pick picked;
  } cases[] = {
      {onQueue, nothing, token7},                                // the top of the stack
      {onQueue, token7, {Pick::Kind::Token, 6, 0}},             // the next click: the one below
      {onQueue, {Pick::Kind::Token, 2, 0}, token7},             // after the lowest: the top again
      {onQueue, {Pick::Kind::Element, 0, queueIndex}, token7},
      {queueEdge, nothing, {Pick::Kind::Element, 0, queueIndex}},  // beside the tokens
      {onHall, nothing, {Pick::Kind::Token, 1, 0}},
      {{r.clerk->Left + 1, r.clerk->Top + 1}, nothing, {Pick::Kind::Element, 0, clerkIndex}},
      {{r.mark->Left + 1, r.mark->Top + 1}, nothing, nothing},  // marks are not on the picture
      {{5000, 5000}, token7, nothing},
  };
  for (const auto& c : cases) {
    const Pick picked = PickAt(*snapshot, elements, c.at, size, c.current);
    EXPECT_TRUE(picked == c.picked) << c.at.x << "," << c.at.y << " -> " << int(picked.kind) << " " << picked.token
                                    << " " << picked.element;
  }
}

TEST(RunWatching, DetailsOfATokenAndOfAnElement) {
  QueueRun r(4, /*attributes=*/1);
  const auto snapshot = r.History().At(4);
  const auto& elements = r.History().Elements();
  // Token 3 was made by the mark at the end of takt 2 and waits in the queue.
  Details token = DetailsOf({Pick::Kind::Token, 3, 0}, *snapshot, elements);
  EXPECT_EQ(Utf8(token.title), "Фишка 3, такт 4");
  std::vector<std::pair<std::string, std::string>> rows;
  for (const DetailRow& row : token.rows) rows.emplace_back(Utf8(row.label), Utf8(row.value));
  const std::vector<std::pair<std::string, std::string>> tokenRows = {
      {"Номер (NomerCompon)", "3"},
      {"Стоит на (NamePosicii)", "OVAL1"},
      {"Задержка (Zadergka)", "2"},
      {"Всего ждала (SumZader)", "2"},
      {"Выбор выхода (Znashenie)", "0"},
      {"Такт перемещения (TaktProc)", "0"},
      {"Размер (SizeFishka)", ""},
      {"Откуда (AdressExit)", "OVAL1"},
      {"Атрибуты (Atrib)", "[0] 0  [1] 0"},
  };
  EXPECT_EQ(rows, tokenRows);

  const Details queue = DetailsOf({Pick::Kind::Element, 0, *r.History().ElementIndex("OVAL1")}, *snapshot, elements);
  EXPECT_EQ(Utf8(queue.title), "Очередь OVAL1, такт 4");
  rows.clear();
  for (const DetailRow& row : queue.rows) rows.emplace_back(Utf8(row.label), Utf8(row.value));
  const ElementRunFields& fields = snapshot->Elements()[*r.History().ElementIndex("OVAL1")];
  const std::vector<std::pair<std::string, std::string>> queueRows = {
      {"Фишек (KolFishek)", std::to_string(fields.KolFishek)},
      {"Счётчик очереди (Tag)", "4"},
      {"Такт перемещения (TaktProc)", std::to_string(fields.TaktProc)},
      {"Параметр (Parametr)", "0"},
      {"Главный вход (IndexMain)", "0"},
      {"Длина очереди", "4"},
  };
  EXPECT_EQ(rows, queueRows);

  // Token 7 is made at the end of takt 6: at takt 4 it is not in the net yet.
  const Details later = DetailsOf({Pick::Kind::Token, 7, 0}, *snapshot, elements);
  EXPECT_EQ(Utf8(later.title), "Фишка 7: нет в сети на такте 4");
  EXPECT_TRUE(later.rows.empty());
}

}  // namespace
}  // namespace kaldo::test
