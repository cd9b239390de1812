// Window shapes, screen metrics, key states and the foreground window on Linux.
#include "platform/User.h"

#include <array>

#include "platform/Script.h"
#include "platform/gtk/Focus.h"
#include "platform/gtk/FormNative.h"
#include "platform/gtk/HandleTables.h"
#include "platform/gtk/Keys.h"
#include "platform/gtk/Monitor.h"
#include "platform/gtk/Session.h"

namespace platform::user {
namespace {

// The caption height that Windows reports at 96 dots per inch. The full-screen
// height is reported so that both add up to the work area's bottom edge.
constexpr int kCaptionPixels = 23;

struct KeyState {
  bool down = false;
  bool pressedSinceQuery = false;
};

std::array<KeyState, 256>& Keys() {
  static std::array<KeyState, 256> keys;
  return keys;
}

// The virtual key of a GDK key value, or 0 for a key the game does not poll.
int VirtualKeyOf(guint keyval) {
  switch (keyval) {
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
      return VirtualKey::Left;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
      return VirtualKey::Up;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
      return VirtualKey::Right;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
      return VirtualKey::Down;
    case GDK_KEY_space:
    case GDK_KEY_KP_Space:
      return VirtualKey::Space;
    default:
      return 0;
  }
}

}  // namespace

// Giving a window its shape costs a trip to the X server and a repaint, so a shape
// equal to the one the window has already is not given again: the window's shape
// stays, and the region, which the window would own, is released here. Both the
// drawn (bounding) and the input shape follow the region.
bool SetWindowRgn(WindowHandle window, RegionHandle region, bool redraw) {
  GtkWidget* widget = gtk::ToWidget(window);
  Form* form = FormOfWindow(widget);
  if (form == nullptr || form->GetNative() == nullptr) return false;
  Form::Native& native = *form->GetNative();
  if (region == RegionHandle{}) {
    gtk::CurrentSession().SetShape(widget, nullptr);
    native.shape.Reset();
  } else {
    const gtk::Region* found = gtk::FindRegion(region);
    if (found == nullptr) return false;
    if (native.shape && gtk::SamePixels(found->pixels, native.shape.get()->pixels)) {
      gtk::ReleaseRegion(region);
      return true;
    }
    native.shape = gtk::TakeRegion(region);
    gtk::CurrentSession().SetShape(widget, gtk::PixelsOrNull(native.shape));
  }
  if (redraw) gtk_widget_queue_draw(widget);
  return true;
}

PixelRect WorkArea() {
  const GdkRectangle area = gtk::PrimaryWorkArea();
  return {area.x, area.y, area.x + area.width, area.y + area.height};
}

int GetSystemMetrics(SystemMetric metric) {
  switch (metric) {
    case SystemMetric::CyCaption:
      return kCaptionPixels;
    case SystemMetric::CyFullScreen:
      return WorkArea().bottom - kCaptionPixels;
    default:
      return 0;
  }
}

std::int16_t GetAsyncKeyState(int virtualKey) {
  if (const auto& scripted = script::Current().keyState) return scripted(virtualKey);
  if (virtualKey < 0 || virtualKey >= static_cast<int>(Keys().size())) return 0;
  KeyState& key = Keys()[virtualKey];
  const int state = (key.down ? 0x8000 : 0) | (key.pressedSinceQuery ? 1 : 0);
  key.pressedSinceQuery = false;
  return static_cast<std::int16_t>(state);
}

WindowHandle GetForegroundWindow() {
  if (const auto& scripted = script::Current().foreground) return scripted();
  GtkWidget* focused = gtk::FocusedFormWindow();
  return focused != nullptr ? gtk::ToHandle(focused) : WindowHandle{};
}

bool SetWindowPosTopmost(WindowHandle window) {
  GtkWidget* widget = gtk::ToWidget(window);
  if (widget == nullptr || !GTK_IS_WINDOW(widget)) return false;
  gtk_window_set_keep_above(GTK_WINDOW(widget), TRUE);
  return true;
}

}  // namespace platform::user

namespace platform::gtk {
// The same shapes again, as they are to be at the window's scale now.
void ApplyShape(GtkWidget* window, const pixman_region32_t* shape) {
  CurrentSession().SetShape(window, shape);
}
}  // namespace platform::gtk

namespace platform::gtk {

gboolean TrackKey(GtkWidget*, GdkEventKey* event, gpointer) {
  const int virtualKey = user::VirtualKeyOf(event->keyval);
  if (virtualKey != 0) {
    auto& key = user::Keys()[virtualKey];
    if (event->type == GDK_KEY_PRESS) {
      key.down = true;
      key.pressedSinceQuery = true;
    } else {
      key.down = false;
    }
  }
  return FALSE;
}

void ReleaseAllKeys() {
  for (auto& key : user::Keys()) key.down = false;
}

}  // namespace platform::gtk
