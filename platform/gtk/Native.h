#pragma once
// The conversions between the platform's window and menu handles and GTK's
// widgets, with GTK's header, which brings GDK and cairo.
#include <gtk/gtk.h>

#include <cstdint>

#include "platform/Handles.h"

namespace platform::gtk {

// A window handle is the number of the GtkWidget's address.
inline WindowHandle ToHandle(GtkWidget* widget) {
  return HandleFrom<WindowHandle>(static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(widget)));
}
inline GtkWidget* ToWidget(WindowHandle window) {
  return reinterpret_cast<GtkWidget*>(static_cast<std::intptr_t>(HandleValue(window)));
}

// So is a menu handle: the number of its GtkMenu's address.
inline MenuHandle ToMenuHandle(GtkWidget* menu) {
  return HandleFrom<MenuHandle>(static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(menu)));
}
inline GtkWidget* ToMenu(MenuHandle menu) {
  return reinterpret_cast<GtkWidget*>(static_cast<std::intptr_t>(HandleValue(menu)));
}

}  // namespace platform::gtk
