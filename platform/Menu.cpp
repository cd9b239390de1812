// What a menu item is on every platform: its place in the tree, its caption and
// its click; the platform builds and shows the native menus.
#include "platform/Menu.h"

#include <algorithm>
#include <utility>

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
  if (!IsSeparator()) ShowCaption();
}

// Only a top-level item builds native menus; its children are built with it.
void MenuItem::Create() {
  if (parent_ == nullptr) Build();
}

// A top-level item's menu holds the whole tree: destroying it destroys every
// child's native menus too.
void MenuItem::Destroy() {
  if (parent_ == nullptr && SubmenuHandle() != MenuHandle{}) {
    DestroySubmenu();
    ClearNative();
  }
}

void MenuItem::ClearNative() {
  native_.reset();
  for (MenuItem* child : children_) child->ClearNative();
}

void MenuItem::Build() {
  if (children_.empty()) return;
  CreateSubmenu();
  for (MenuItem* child : children_) child->AppendTo(SubmenuHandle());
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

bool MenuItem::Command(int commandId) { return parent_ == nullptr && Dispatch(commandId); }

}  // namespace platform
