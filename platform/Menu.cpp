#include "platform/Menu.h"

#include <algorithm>
#include <utility>

#include "platform/Form.h"
#include "platform/WindowsHeaders.h"

namespace platform {
namespace {
int NextCommandId() {
  static int next = 1000;
  return next++;
}
}  // namespace

MenuItem::MenuItem(Form& owner, std::wstring name, std::wstring caption, MenuItem* parent,
                   std::function<void()> onClick)
    : Control(owner),
      name_(std::move(name)),
      caption_(std::move(caption)),
      parent_(parent),
      onClick_(std::move(onClick)),
      commandId_(NextCommandId()) {
  if (parent_ != nullptr) parent_->children_.push_back(this);
}

// Children are members declared after their parent, so they go first: each leaves
// its parent's list, and the parent never reaches a destroyed child.
MenuItem::~MenuItem() {
  Destroy();
  if (parent_ != nullptr) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
}

void MenuItem::SetCaption(std::wstring caption) {
  LoadOwner();
  caption_ = std::move(caption);
  if (parentMenu_ == 0 || IsSeparator()) return;
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_STRING;
  info.dwTypeData = caption_.data();
  ::SetMenuItemInfoW(reinterpret_cast<HMENU>(parentMenu_), static_cast<UINT>(position_), TRUE,
                     &info);
}

// Only a top-level item builds native menus; its children are built with it.
void MenuItem::Create() {
  if (parent_ == nullptr) Build();
}

void MenuItem::Destroy() {
  if (parent_ == nullptr && submenu_ != 0) {
    ::DestroyMenu(reinterpret_cast<HMENU>(submenu_));  // destroys the whole tree
    ClearNative();
  }
}

void MenuItem::ClearNative() {
  submenu_ = 0;
  parentMenu_ = 0;
  for (MenuItem* child : children_) child->ClearNative();
}

void MenuItem::Build() {
  if (children_.empty()) return;
  submenu_ = ToHandle(::CreatePopupMenu());
  for (MenuItem* child : children_) child->AppendTo(submenu_);
}

void MenuItem::AppendTo(std::intptr_t parentMenu) {
  HMENU menu = reinterpret_cast<HMENU>(parentMenu);
  parentMenu_ = parentMenu;
  position_ = ::GetMenuItemCount(menu);
  if (IsSeparator()) {
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    return;
  }
  Build();
  if (submenu_ != 0) {
    ::AppendMenuW(menu, MF_STRING | MF_POPUP, static_cast<UINT_PTR>(submenu_), caption_.c_str());
  } else {
    ::AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(commandId_), caption_.c_str());
  }
}

bool MenuItem::Dispatch(int commandId) {
  if (commandId == commandId_ && children_.empty()) {
    if (onClick_) onClick_();
    return true;
  }
  for (MenuItem* child : children_) {
    if (child->Dispatch(commandId)) return true;
  }
  return false;
}

bool MenuItem::Command(int commandId) {
  return parent_ == nullptr && Dispatch(commandId);
}

}  // namespace platform
