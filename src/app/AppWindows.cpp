/*
 * Keeps the process-wide table of window pointers, created on first use with null entries.
 */
#include "app/AppWindows.h"

namespace kaldo {

AppWindows& Windows() {
  static AppWindows windows;
  return windows;
}

}  // namespace kaldo
