/*
 * Builds a popup menu tree from menu items and rewrites captions in place. AppendTo records where
 * an item sits in its parent, builds its children and then appends it; ShowCaption later finds it
 * by that record.
 */
#include "platform/Menu.h"

#include "platform/win32/Native.h"

namespace platform {

// The popup menu that holds this item's children, and the menu that holds this
// item with its position there.
struct MenuItem::Native {
  HMENU submenu = nullptr;
  HMENU parentMenu = nullptr;
  int position = 0;
};
void MenuItem::NativeDeleter::operator()(Native* native) const { delete native; }

MenuHandle MenuItem::SubmenuHandle() const {
  return native_ ? win32::ToHandle<MenuHandle>(native_->submenu) : MenuHandle{};
}

void MenuItem::ShowCaption() {
  if (native_ == nullptr || native_->parentMenu == nullptr) return;
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  // Only the text is replaced; the command id or submenu stays.
  info.fMask = MIIM_STRING;
  info.dwTypeData = caption_.data();
  ::SetMenuItemInfoW(native_->parentMenu, static_cast<UINT>(native_->position), TRUE, &info);
}

void MenuItem::DestroySubmenu() {
  ::DestroyMenu(native_->submenu);  // destroys the whole tree
}

void MenuItem::CreateSubmenu() {
  // An existing record is kept, since it may already hold the parent and position set by AppendTo.
  if (native_ == nullptr) native_.reset(new Native);
  native_->submenu = ::CreatePopupMenu();
}

void MenuItem::AppendTo(MenuHandle parentMenu) {
  HMENU menu = win32::ToHmenu(parentMenu);
  native_.reset(new Native);
  native_->parentMenu = menu;
  // The count before appending is the new item's zero-based index: after three items it is 3.
  native_->position = ::GetMenuItemCount(menu);
  if (IsSeparator()) {
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    return;
  }
  Build();
  // Tested only after Build, which decides whether the item opens a submenu or sends its command
  // id.
  if (native_->submenu != nullptr) {
    ::AppendMenuW(menu, MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(native_->submenu),
                  caption_.c_str());
  } else {
    ::AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(commandId_), caption_.c_str());
  }
}

}  // namespace platform
