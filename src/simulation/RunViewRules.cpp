/*
 * Translates the animation view's keys and wheel turns into actions and works out scroll positions
 * and the banner's layout. The functions keep no state and touch no window: callers pass in
 * measured values and act on what is returned.
 */
#include "simulation/RunViewRules.h"

#include "model/WorkAreaRules.h"

namespace kaldo {

RunViewAction ActionOfKey(RunViewKey key) {
  switch (key) {
    case RunViewKey::Down: return RunViewAction::ScrollVerticalForward;
    case RunViewKey::Up: return RunViewAction::ScrollVerticalBack;
    case RunViewKey::Right: return RunViewAction::ScrollHorizontalForward;
    case RunViewKey::Left: return RunViewAction::ScrollHorizontalBack;
    case RunViewKey::Escape:
    case RunViewKey::F11: return RunViewAction::StopAndClose;
    case RunViewKey::Space: return RunViewAction::Resume;
    case RunViewKey::F3: return RunViewAction::ToggleContinuousRun;
    case RunViewKey::PageUp: return RunViewAction::LookBack;
    case RunViewKey::PageDown: return RunViewAction::LookForward;
    case RunViewKey::Plus: return RunViewAction::Faster;
    case RunViewKey::Minus: return RunViewAction::Slower;
    case RunViewKey::Other: break;
  }
  return RunViewAction::None;
}

RunViewAction ActionOfWheel(int delta, bool ctrlHeld) {
  if (delta == 0) return RunViewAction::None;
  const bool forward = delta > 0;
  if (ctrlHeld)
    return forward ? RunViewAction::ScrollHorizontalForward : RunViewAction::ScrollHorizontalBack;
  return forward ? RunViewAction::ScrollVerticalForward : RunViewAction::ScrollVerticalBack;
}

int RunViewScrollStep(int position, int step, bool forward) {
  // The view scrolls by the working area's rule, over its own range.
  return ScrollStep(position, forward, step, kRunViewScrollRange);
}

BannerLayout LayOutBanner(int captionLength, int captionWidth, int advertisingWidth, int lineHeight) {
  BannerLayout layout;
  // A caption of 12 characters gives advertisingWidth + 25 whatever its own width, one of 30 or
  // more gives captionWidth + 25. With a lineHeight of 16 the height is 48 and the lines start at
  // 1, 16 and 32, as lineY[0] keeps its default of 1.
  layout.width = (captionLength < kBannerCaptionLimit ? advertisingWidth : captionWidth) + kBannerExtraWidth;
  layout.height = 3 * lineHeight;
  layout.lineY[1] = lineHeight;
  layout.lineY[2] = 2 * lineHeight;
  return layout;
}

}  // namespace kaldo
