#pragma once
// The key states that GetAsyncKeyState answers on Linux, fed by the key events of
// our windows (User.cpp).
#include <gtk/gtk.h>

namespace platform::gtk {

// Records the key presses and releases of our windows for GetAsyncKeyState; lets
// every key go on to the window's own handling.
gboolean TrackKey(GtkWidget* window, GdkEventKey* event, gpointer);

// Forgets which keys are held: a window that loses the keyboard sees no releases.
void ReleaseAllKeys();

}  // namespace platform::gtk
