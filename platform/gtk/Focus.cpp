// The keyboard focus on Linux: the form's window that has it, as GTK and the
// display report it, and the one that had it last while a popup menu holds it.
#include "platform/gtk/Focus.h"

#include "platform/Form.h"
#include "platform/gtk/FormNative.h"
#include "platform/gtk/Session.h"

namespace platform::gtk {
namespace {
GtkWidget* g_lastFocused = nullptr;  // compared only, never used unless still a form's
}  // namespace

void Activate(GtkWidget* window) { gtk_window_present(GTK_WINDOW(window)); }

bool KeyboardFocusIsOurs() { return CurrentSession().KeyboardFocusIsOurs(); }

void NoteFocus(GtkWidget* window) { g_lastFocused = window; }

// The focus leaving for a window of our own, or held by a popup menu's grab, keeps
// the last focused form; once the display has given it to another program's
// window, no form of ours is to get it back.
void NoteFocusLeft() {
  if (!KeyboardFocusIsOurs()) g_lastFocused = nullptr;
}

GtkWidget* FocusedFormWindow() {
  for (Form* form : LoadedForms()) {
    const Form::Native* native = form->GetNative();
    if (native != nullptr && gtk_window_is_active(GTK_WINDOW(native->window))) {
      return native->window;
    }
  }
  return nullptr;
}

// A popup menu holds the keyboard while it is open, and the focus comes back to
// the window only when the display says so: until then the window that had it last
// counts.
GtkWidget* ActiveFormWindow() {
  if (GtkWidget* focused = FocusedFormWindow()) return focused;
  return IsLoadedFormWindow(g_lastFocused) ? g_lastFocused : nullptr;
}

bool IsLoadedFormWindow(GtkWidget* window) {
  for (Form* form : LoadedForms()) {
    if (form->GetNative() != nullptr && form->GetNative()->window == window) return true;
  }
  return false;
}

}  // namespace platform::gtk
