#pragma once
// The keyboard focus on Linux: which form's window has it, or had it last while a
// window of ours (a popup menu) holds it, and giving it to a window.
#include <gtk/gtk.h>

namespace platform::gtk {

// Makes the window the one with the keyboard focus, as far as the display lets us.
void Activate(GtkWidget* window);

// Whether the display gives the keyboard to a window of this program (a popup
// menu's grab leaves it where it was).
bool KeyboardFocusIsOurs();

// The window of a loaded form that GTK reports active now, or null.
GtkWidget* FocusedFormWindow();
// The window of a loaded form that has the keyboard focus, or had it last while a
// window of ours (a popup menu) holds it, or null; and whether a window is that of
// a loaded form.
GtkWidget* ActiveFormWindow();
bool IsLoadedFormWindow(GtkWidget* window);

// Called by a form's window as it gets the focus and as it loses it: the focus that
// went to another program forgets the last focused form.
void NoteFocus(GtkWidget* window);
void NoteFocusLeft();

}  // namespace platform::gtk
