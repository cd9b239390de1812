// Which kind of display session the program runs on: chosen before GTK opens its
// display, from the player's GDK_BACKEND or from what the Wayland compositor offers,
// and told afterwards by the kind of display that GTK opened.
#include "platform/gtk/Session.h"

#include <gdk/gdkwayland.h>

#include "platform/gtk/WaylandRegistry.h"

namespace platform::gtk {

const char* ChooseDisplayKind() {
  if (const char* chosen = g_getenv("GDK_BACKEND"); chosen != nullptr && *chosen != '\0') {
    return "the display that GDK_BACKEND asks for cannot be opened";
  }
  if (WaylandCompositorOffers("zwlr_layer_shell_v1")) {
    gdk_set_allowed_backends("wayland");
    return "the Wayland display cannot be opened (WAYLAND_DISPLAY)";
  }
  // Without layer-shell a Wayland window cannot be docked: X11 shapes and places the
  // strip, on the Xwayland server that such a session offers.
  gdk_set_allowed_backends("x11");
  const char* wayland = g_getenv("WAYLAND_DISPLAY");
  if (wayland != nullptr && *wayland != '\0') {
    return "no Wayland compositor with layer-shell at WAYLAND_DISPLAY, and no X11 display "
           "(Xwayland) to run on: set DISPLAY";
  }
  return "no display to run on: set WAYLAND_DISPLAY or DISPLAY";
}

const Session& CurrentSession() {
  GdkDisplay* display = gdk_display_get_default();
  return display != nullptr && GDK_IS_WAYLAND_DISPLAY(display) ? WaylandSession() : X11Session();
}

}  // namespace platform::gtk
