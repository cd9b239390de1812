#pragma once
// The native loops of the Linux platform that a kept exception ends (see
// platform/Handlers.h).
#include <gtk/gtk.h>

#include "platform/Handlers.h"

namespace platform::gtk {

// Runs loop until it is quit, or until a handler run in it throws (at once when an
// exception is kept already); the caller rethrows with RethrowKept.
void RunLoop(GMainLoop* loop);

}  // namespace platform::gtk
