/*
 * Registers the two compiled-in resource sets, app and help, once per process.
 */
#include "app/AppResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE declares an external function, so it has to be used outside any namespace; hence
// this global helper.
static void InitAppResources() {
  Q_INIT_RESOURCE(app);
  Q_INIT_RESOURCE(help);
}

namespace kaldo {

void EnsureAppResources() {
  // The comma expression runs the registration and yields true; the static initialiser makes later
  // calls do nothing.
  static const bool registered = (InitAppResources(), true);
  (void)registered;
}

}  // namespace kaldo
