#pragma once
// Runs only on a Wayland session. The Wayland session's calls (WaylandSession.cpp):
// the strip as a layer surface of the compositor, drawn with alpha and taking input
// inside its outline only.
#include "platform/gtk/Session.h"

namespace platform::gtk {

class WaylandSessionCalls final : public Session {
 public:
  void DisplayOpened() const override;
  GdkRectangle WorkArea(GdkMonitor* monitor) const override;
  void WatchWorkArea(void (*mayHaveChanged)()) const override;
  void PrepareDockedWindow(GtkWindow* window) const override;
  void SetShape(GtkWidget* window, const pixman_region32_t* shape) const override;
  bool KeyboardFocusIsOurs() const override;
  guint32 ServerTime(GdkWindow* window) const override;
};

}  // namespace platform::gtk
