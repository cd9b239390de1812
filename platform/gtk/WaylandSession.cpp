// Runs only on a Wayland session: the strip as a layer surface (gtk-layer-shell)
// docked at the bottom-left corner of its output, its pixels transparent outside
// its outline and its input region that outline; the focus and the clock as a
// Wayland client can know them.
#include "platform/gtk/WaylandSession.h"

#include <gdk/gdkwayland.h>
#include <glib-unix.h>
#include <gtk-layer-shell.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdio>

#include "platform/gtk/Region.h"

namespace platform::gtk {
namespace {

// In the top layer the strip stands above ordinary windows as a panel does: a
// layer surface is never raised by a click, so in the bottom layer any maximised
// window would hide it for good. Anchored to the bottom and left edges, the
// compositor puts it beside the exclusive zones of the bars there; with an
// exclusive zone of 0 it pushes no window aside itself. Layer surfaces belong to
// an output, not a workspace, so it shows on every workspace of that output.
void MakeLayerSurface(GtkWindow* window) {
  gtk_layer_init_for_window(window);
  gtk_layer_set_namespace(window, "tovrel");
  gtk_layer_set_layer(window, GTK_LAYER_SHELL_LAYER_TOP);
  gtk_layer_set_anchor(window, GTK_LAYER_SHELL_EDGE_BOTTOM, TRUE);
  gtk_layer_set_anchor(window, GTK_LAYER_SHELL_EDGE_LEFT, TRUE);
  gtk_layer_set_exclusive_zone(window, 0);
}

// The strip asks for the keyboard only while the pointer is on it. Some compositors
// (sway before 1.9) treat a layer surface that takes the keyboard on demand as one
// that takes it exclusively: they give it the keyboard at once and never let another
// window have it, so the player could type into nothing else while the game runs.
// Asked for only while the pointer is on the strip, the keyboard comes with a click
// there (at once on those compositors) and goes back once the pointer has left.
void AskForKeyboard(GtkWidget* window, bool wanted) {
  gtk_layer_set_keyboard_mode(GTK_WINDOW(window), wanted
                                                      ? GTK_LAYER_SHELL_KEYBOARD_MODE_ON_DEMAND
                                                      : GTK_LAYER_SHELL_KEYBOARD_MODE_NONE);
}

gboolean NotePointerCrossing(GtkWidget* window, GdkEventCrossing* event, gpointer) {
  if (event->detail != GDK_NOTIFY_INFERIOR) {
    AskForKeyboard(window, event->type == GDK_ENTER_NOTIFY);
  }
  return FALSE;
}

void AskForKeyboardUnderThePointer(GtkWidget* window) {
  AskForKeyboard(window, false);
  gtk_widget_add_events(window, GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK);
  g_signal_connect(window, "enter-notify-event", G_CALLBACK(&NotePointerCrossing), nullptr);
  g_signal_connect(window, "leave-notify-event", G_CALLBACK(&NotePointerCrossing), nullptr);
}

// The compositor going away ends a Wayland session: with no display left there is
// no form to ask, and a close request would end the program the same way, quietly
// and without writing the settings. GDK would print a message and end with code 1.
gboolean CompositorGone(gint, GIOCondition, gpointer) {
  std::fflush(nullptr);
  ::_exit(0);
}

}  // namespace

// Watched ahead of GDK's own reading of the connection (a higher priority), so that
// its hang-up ends the program here first.
void WaylandSessionCalls::DisplayOpened() const {
  wl_display* display = gdk_wayland_display_get_wl_display(gdk_display_get_default());
  g_unix_fd_add_full(G_PRIORITY_HIGH, wl_display_get_fd(display),
                     static_cast<GIOCondition>(G_IO_HUP | G_IO_ERR), &CompositorGone, nullptr,
                     nullptr);
}

// A Wayland client learns nothing of the panels' reserved edges: the compositor
// places layer surfaces beside them itself, so the whole output is reported.
GdkRectangle WaylandSessionCalls::WorkArea(GdkMonitor* monitor) const {
  GdkRectangle area{};
  gdk_monitor_get_geometry(monitor, &area);
  return area;
}

void WaylandSessionCalls::WatchWorkArea(void (*)()) const {}

void WaylandSessionCalls::PrepareDockedWindow(GtkWindow* window) const {
  GtkWidget* widget = GTK_WIDGET(window);
  if (GdkVisual* alpha = gdk_screen_get_rgba_visual(gtk_widget_get_screen(widget))) {
    gtk_widget_set_visual(widget, alpha);
  }
  // Without layer-shell (GDK_BACKEND=wayland chosen on a compositor that has none)
  // the strip is an ordinary window that the compositor places.
  if (!gtk_layer_is_supported()) return;
  MakeLayerSurface(window);
  // The keyboard comes with a click on the strip and goes when another window is
  // clicked, so the game's foreground test is that focus, as on X11.
  AskForKeyboardUnderThePointer(widget);
}

// The input region is in the surface's own coordinates, the layout pixels, whatever
// the output's scale. The paint is clipped to the outline (FormEvents::Draw), and
// GDK clears the rest of a surface with alpha, so a new outline is painted again.
void WaylandSessionCalls::SetShape(GtkWidget* window, const pixman_region32_t* shape) const {
  GdkWindow* gdkWindow = gtk_widget_get_window(window);
  if (gdkWindow == nullptr) return;
  cairo_region_t* input = shape != nullptr ? NewCairoRegion(*shape) : nullptr;
  if (shape != nullptr && input == nullptr) return;  // cairo could not hold it
  gdk_window_input_shape_combine_region(gdkWindow, input, 0, 0);
  if (input != nullptr) cairo_region_destroy(input);
  gtk_widget_queue_draw(window);
}

// A Wayland client is told only about its own surfaces: the keyboard is ours while
// one of our windows has it or a popup menu of ours is shown, which holds it.
bool WaylandSessionCalls::KeyboardFocusIsOurs() const {
  GList* windows = gtk_window_list_toplevels();
  bool ours = false;
  for (GList* item = windows; item != nullptr && !ours; item = item->next) {
    GtkWindow* window = GTK_WINDOW(item->data);
    ours = gtk_window_is_active(window) ||
           (gtk_window_get_window_type(window) == GTK_WINDOW_POPUP &&
            gtk_widget_get_visible(GTK_WIDGET(window)));
  }
  g_list_free(windows);
  return ours;
}

// A Wayland compositor has no clock to ask: the time of the event being handled,
// else none (GDK_CURRENT_TIME).
guint32 WaylandSessionCalls::ServerTime(GdkWindow*) const { return gtk_get_current_event_time(); }

const Session& WaylandSession() {
  static const WaylandSessionCalls session;
  return session;
}

}  // namespace platform::gtk
