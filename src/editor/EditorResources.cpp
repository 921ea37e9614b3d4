/*
 * Registers the editor's compiled-in Qt resources on the first request and does nothing
 * afterwards.
 */
#include "editor/EditorResources.h"

#include <QtGlobal>

// Stands outside the namespace because Q_INIT_RESOURCE must not be used inside one.
static void InitEditorResources() { Q_INIT_RESOURCE(editor); }

namespace kaldo {

void EnsureEditorResources() {
  static const bool once = (InitEditorResources(), true);
  (void)once;
}

}  // namespace kaldo
