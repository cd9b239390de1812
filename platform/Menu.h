#pragma once
// Menu items of a form: a tree of captions ("-" makes a separator) with click
// events. A top-level item with children can be shown as a popup menu
// (Form::PopupMenu). The native menus are built when the owner form loads.
#include <functional>
#include <string>
#include <vector>

#include "platform/Control.h"

namespace platform {

class MenuItem : public Control {
 public:
  // A top-level item of owner, or a child of parent (which belongs to the same form).
  MenuItem(Form& owner, std::wstring name, std::wstring caption, MenuItem* parent = nullptr,
           std::function<void()> onClick = {});
  ~MenuItem() override;

  const std::wstring& Name() const { return name_; }
  const std::wstring& Caption() const { return caption_; }
  void SetCaption(std::wstring caption);
  const std::vector<MenuItem*>& Items() const { return children_; }

  // The native popup menu holding this item's children; 0 while the form is not
  // loaded or the item has no children.
  std::intptr_t SubmenuHandle() const { return submenu_; }

  // Runs the click handler of the item in this tree with the given command id.
  bool Dispatch(int commandId);

  void Create() override;
  void Destroy() override;
  bool Command(int commandId) override;

 private:
  void Build();
  void AppendTo(std::intptr_t parentMenu);
  void ClearNative();
  bool IsSeparator() const { return caption_ == L"-"; }

  std::wstring name_;
  std::wstring caption_;
  MenuItem* parent_;
  std::vector<MenuItem*> children_;
  std::function<void()> onClick_;
  int commandId_;
  std::intptr_t submenu_ = 0;
  std::intptr_t parentMenu_ = 0;
  int position_ = 0;
};

}  // namespace platform
