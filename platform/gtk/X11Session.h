#pragma once
// Runs only on an X11 session. The X11 session's calls, defined in the X11 files
// by concern: X11Shape.cpp, X11Desktop.cpp, X11Session.cpp.
#include "platform/gtk/Session.h"

namespace platform::gtk {

class X11SessionCalls final : public Session {
 public:
  void DisplayOpened() const override;
  GdkRectangle WorkArea(GdkMonitor* monitor) const override;
  void WatchWorkArea(void (*mayHaveChanged)()) const override;
  void PrepareDockedWindow(GtkWindow* window) const override;
  void PlaceDockedWindowAgain(GtkWidget* window, int x, int y) const override;
  void SetShape(GtkWidget* window, const pixman_region32_t* shape) const override;
  bool KeyboardFocusIsOurs() const override;
  guint32 ServerTime(GdkWindow* window) const override;
};

}  // namespace platform::gtk
