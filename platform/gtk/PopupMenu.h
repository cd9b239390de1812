#pragma once
// The popup menu that is open on Linux: the loop that runs while it is shown and
// the item chosen in it (Menu.cpp).
#include <gtk/gtk.h>

namespace platform::gtk {

// True while a popup menu of ours is open (its own loop reads the input).
bool PopupMenuOpen();

// Runs loop while a popup menu is open; PopupMenuOpen is true meanwhile.
void RunPopupLoop(GMainLoop* loop);

// The command id of the menu item chosen in the popup menu that is open: set by
// the item, taken by Form::PopupMenu when the menu has closed.
void MenuItemChosen(int commandId);
int TakeMenuChoice();

// The object data under which a menu item that runs a command keeps its command id.
inline constexpr char kMenuCommandIdKey[] = "tovrel-command-id";

}  // namespace platform::gtk
