/*
 * Pins down how the run view answers input and how its banner is sized. Each test passes plain
 * values to one rule function and compares the result, so neither a window nor a run is needed.
 * The tests share no state and can run in any order.
 */
#include "simulation/RunViewRules.h"

#include <gtest/gtest.h>

#include <tuple>

namespace kaldo {
namespace {

TEST(RunViewRulesTest, KeysAndTheirActions) {
  const std::tuple<RunViewKey, RunViewAction> cases[] = {
      {RunViewKey::Down, RunViewAction::ScrollVerticalForward},
      {RunViewKey::Up, RunViewAction::ScrollVerticalBack},
      {RunViewKey::Right, RunViewAction::ScrollHorizontalForward},
      {RunViewKey::Left, RunViewAction::ScrollHorizontalBack},
      {RunViewKey::Escape, RunViewAction::StopAndClose},
      {RunViewKey::F11, RunViewAction::StopAndClose},
      {RunViewKey::Space, RunViewAction::Resume},
      {RunViewKey::F3, RunViewAction::ToggleContinuousRun},
      {RunViewKey::PageUp, RunViewAction::LookBack},
      {RunViewKey::PageDown, RunViewAction::LookForward},
      {RunViewKey::Plus, RunViewAction::Faster},
      {RunViewKey::Minus, RunViewAction::Slower},
      {RunViewKey::Other, RunViewAction::None},
  };
  // A failure message gives the key as its enumerator's number.
  for (const auto& [key, action] : cases) EXPECT_EQ(ActionOfKey(key), action) << int(key);
}

TEST(RunViewRulesTest, WheelDirectionAndCtrl) {
  // A positive delta scrolls forward and a negative one back; Ctrl changes only the axis, and a
  // zero delta does nothing.
  const std::tuple<int, bool, RunViewAction> cases[] = {
      {120, false, RunViewAction::ScrollVerticalForward},
      {-120, false, RunViewAction::ScrollVerticalBack},
      {1, true, RunViewAction::ScrollHorizontalForward},   // only the sign counts
      {-960, true, RunViewAction::ScrollHorizontalBack},
      {0, false, RunViewAction::None},
  };
  for (const auto& [delta, ctrl, action] : cases)
    EXPECT_EQ(ActionOfWheel(delta, ctrl), action) << delta << " ctrl " << ctrl;
}

TEST(RunViewRulesTest, ScrollStep) {
  // A step moves by s + 1: from 5 with step 10, forward gives 16 and back gives 5 - 11 = -6. Back
  // is held only at position 0, so a negative result is possible.
  const std::tuple<int, int, bool, int> cases[] = {
      // position, step, forward, result
      {0, 0, true, 1},          // one pixel with the default step
      {0, 0, false, 0},         // nothing below 0
      {5, 10, false, -6},       // the scroll bar keeps it at 0
      {5, 10, true, 16},
      {31990, 10, true, 31990}, // p + s reaches the range: stays
      {31989, 10, true, 32000},
      {32000, 0, true, 32000},
  };
  for (const auto& [p, s, forward, result] : cases)
    EXPECT_EQ(RunViewScrollStep(p, s, forward), result) << p << " " << s << " " << forward;
}

TEST(RunViewRulesTest, BannerWidthFollowsTheCaptionLength) {
  // "RunForm" has 7 characters: the advertising text decides.
  BannerLayout b = LayOutBanner(7, 40, 180, 13);
  // The deciding text's width plus 25: 180 + 25 here, 400 + 25 for the long caption below.
  EXPECT_EQ(b.width, 205);
  EXPECT_EQ(b.height, 39);
  EXPECT_EQ(b.lineX, 1);
  EXPECT_EQ(b.lineY[0], 1);
  EXPECT_EQ(b.lineY[1], 13);
  EXPECT_EQ(b.lineY[2], 26);
  // The caption is the wider text here, yet at 29 characters it still does not count.
  EXPECT_EQ(LayOutBanner(29, 400, 180, 13).width, 205);
  EXPECT_EQ(LayOutBanner(30, 400, 180, 13).width, 425);  // 30 characters: the caption decides
}

}  // namespace
}  // namespace kaldo
