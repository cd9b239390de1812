// Menus on Linux: a GtkMenu for the children of an item, a GtkMenuItem (or a
// separator) for each child, and the choice made in an open popup menu.
#include "platform/Menu.h"

#include "platform/gtk/Handlers.h"
#include "platform/gtk/Native.h"
#include "platform/gtk/PopupMenu.h"
#include "platform/gtk/Scoped.h"
#include "platform/gtk/Utf8.h"

namespace platform {
namespace gtk {
namespace {
int g_menuChoice = 0;
int g_popupLoops = 0;
}  // namespace

void MenuItemChosen(int commandId) { g_menuChoice = commandId; }

int TakeMenuChoice() {
  const int chosen = g_menuChoice;
  g_menuChoice = 0;
  return chosen;
}

bool PopupMenuOpen() { return g_popupLoops > 0; }

void RunPopupLoop(GMainLoop* loop) {
  LoopCount popup(g_popupLoops);
  RunLoop(loop);
}

}  // namespace gtk

// The popup menu that holds this item's children, and the item's own entry in its
// parent's menu.
struct MenuItem::Native {
  GtkWidget* submenu = nullptr;
  GtkWidget* item = nullptr;
};
void MenuItem::NativeDeleter::operator()(Native* native) const { delete native; }

MenuHandle MenuItem::SubmenuHandle() const {
  if (native_ == nullptr || native_->submenu == nullptr) return MenuHandle{};
  return gtk::ToMenuHandle(native_->submenu);
}

void MenuItem::ShowCaption() {
  if (native_ == nullptr || native_->item == nullptr) return;
  gtk_menu_item_set_label(GTK_MENU_ITEM(native_->item), gtk::Utf8(caption_).c_str());
}

// The top-level item owns its menu; the menu owns the items and their submenus.
void MenuItem::DestroySubmenu() {
  gtk_widget_destroy(native_->submenu);
  g_object_unref(native_->submenu);
}

void MenuItem::CreateSubmenu() {
  if (native_ == nullptr) native_.reset(new Native);
  native_->submenu = gtk_menu_new();
  if (parent_ == nullptr) g_object_ref_sink(native_->submenu);
}

void MenuItem::AppendTo(MenuHandle parentMenu) {
  GtkWidget* menu = gtk::ToMenu(parentMenu);
  native_.reset(new Native);
  GtkWidget* item = IsSeparator() ? gtk_separator_menu_item_new()
                                  : gtk_menu_item_new_with_label(gtk::Utf8(caption_).c_str());
  native_->item = item;
  if (!IsSeparator()) {
    Build();
    if (native_->submenu != nullptr) {
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), native_->submenu);
    } else {
      // Kept on the item too, so that what the menu holds can be read back.
      g_object_set_data(G_OBJECT(item), gtk::kMenuCommandIdKey, GINT_TO_POINTER(commandId_));
      g_signal_connect_swapped(item, "activate", G_CALLBACK(+[](gpointer id) {
                                 gtk::MenuItemChosen(GPOINTER_TO_INT(id));
                               }),
                               GINT_TO_POINTER(commandId_));
    }
  }
  gtk_widget_show(item);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
}

}  // namespace platform
