/*
 * Sets GDK_GL only when it is absent, an empty value counting as present, and later removes it.
 */
#include "platform/gtk/NoGl.h"

#include <glib.h>

namespace platform::gtk {

NoGlProbe::NoGlProbe() : set_(g_getenv("GDK_GL") == nullptr) {
  if (set_) g_setenv("GDK_GL", "disable", TRUE);
}

NoGlProbe::~NoGlProbe() {
  if (set_) g_unsetenv("GDK_GL");
}

}  // namespace platform::gtk
