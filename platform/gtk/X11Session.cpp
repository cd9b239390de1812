// Runs only on an X11 session: the display's end, the windows' scale fitted to the
// screen, its clock and the keyboard focus as the X server reports them.
#include "platform/gtk/X11Session.h"

#include <unistd.h>

#include <cstdio>

#include "platform/gtk/WindowScale.h"

// Last: X11 defines macros (None, Bool) that the headers above use as names.
#include <gdk/gdkx.h>

namespace platform::gtk {
namespace {

// The X server going away ends an X session: with no display left there is no form
// to ask, and a close request would end the program the same way, quietly and
// without writing the settings. Xlib ends the process if this returns, so it
// never does.
int DisplayClosed(Display*) {
  std::fflush(nullptr);
  ::_exit(0);
}

}  // namespace

void X11SessionCalls::DisplayOpened() const {
  XSetIOErrorHandler(&DisplayClosed);  // in place of GDK's, which ends with code 1
  FitWindowScaleToScreen();
}

bool X11SessionCalls::KeyboardFocusIsOurs() const {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return false;
  ::Window focused = 0;
  int revertTo = 0;
  XGetInputFocus(GDK_DISPLAY_XDISPLAY(display), &focused, &revertTo);
  return focused != 0 && focused != PointerRoot &&
         gdk_x11_window_lookup_for_display(display, focused) != nullptr;
}

guint32 X11SessionCalls::ServerTime(GdkWindow* window) const {
  return gdk_x11_get_server_time(window);
}

const Session& X11Session() {
  static const X11SessionCalls session;
  return session;
}

}  // namespace platform::gtk
