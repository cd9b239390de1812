#pragma once
// Menu items of a form: a tree of captions ("-" makes a separator) with click
// events. A top-level item with children can be shown as a popup menu
// (Form::PopupMenu). The native menus are built when the owner form loads.
#include <functional>
#include <memory>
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

  // The native popup menu holding this item's children; none while the form is
  // not loaded or the item has no children. Owned by the item.
  MenuHandle SubmenuHandle() const;

  // Runs the click handler of the item in this tree with the given command id.
  bool Dispatch(int commandId);

  void Create() override;
  void Destroy() override;
  bool Command(int commandId) override;

 private:
  // Builds the native menus of this item and its children.
  void Build();
  // Forgets the native parts of this item and its children once their tree is gone.
  void ClearNative();
  // By the platform: this item's empty popup menu; the destruction of a top-level
  // item's whole native tree; this item's entry in its parent's menu, built with its
  // own children; the caption shown for this item.
  void CreateSubmenu();
  void DestroySubmenu();
  void AppendTo(MenuHandle parentMenu);
  void ShowCaption();
  bool IsSeparator() const { return caption_ == L"-"; }

  std::wstring name_;
  std::wstring caption_;
  MenuItem* parent_;
  std::vector<MenuItem*> children_;
  std::function<void()> onClick_;
  int commandId_;
  struct Native;
  struct NativeDeleter {
    void operator()(Native* native) const;
  };
  std::unique_ptr<Native, NativeDeleter> native_;
};

}  // namespace platform
