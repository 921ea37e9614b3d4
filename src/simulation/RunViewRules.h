#pragma once
// The animation view's own rules: what its keys and wheel do, how far they scroll, and how the
// progress banner is laid out.
namespace kaldo {

// Both scroll ranges of the animation view.
inline constexpr int kRunViewScrollRange = 32000;

enum class RunViewKey { Down, Up, Right, Left, Escape, F11, Space, F3, PageUp, PageDown, Plus, Minus, Other };

enum class RunViewAction {
  None,
  ScrollVerticalForward,
  ScrollVerticalBack,
  ScrollHorizontalForward,
  ScrollHorizontalBack,
  StopAndClose,          // Esc or F11
  Resume,                // Space
  ToggleContinuousRun,   // F3
  LookBack,              // PgUp: one takt further back while paused
  LookForward,           // PgDn: one takt nearer the latest
  Faster,                // +: the next speed step up
  Slower,                // -: the next speed step down
};

RunViewAction ActionOfKey(RunViewKey key);

// A wheel turn: Ctrl moves the horizontal bar, otherwise the vertical one; a positive delta
// scrolls forward, a negative one back, a zero delta not at all.
RunViewAction ActionOfWheel(int delta, bool ctrlHeld);

// One scroll step with step s (MouseWheel_CountStep): forward gives p + s + 1 unless p + s is the
// range; back gives p - s - 1 when p is above 0. The scroll bar then keeps the result within its
// limits.
int RunViewScrollStep(int position, int step, bool forward);

// The banner picture: its size and where its three lines start.
struct BannerLayout {
  int width = 0;
  int height = 0;
  int lineX = 1;
  int lineY[3] = {1, 0, 0};
};

// Captions shorter than this give the banner the width of the advertising text.
inline constexpr int kBannerCaptionLimit = 30;
inline constexpr int kBannerExtraWidth = 25;

// captionLength in characters; the widths and the line height as the banner's font measures
// them (the advertising width is that of the misspelt line the width rule names).
BannerLayout LayOutBanner(int captionLength, int captionWidth, int advertisingWidth, int lineHeight);

}  // namespace kaldo
