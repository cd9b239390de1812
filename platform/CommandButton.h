#pragma once
// A command button: a real push-button child window of its form, with a caption and
// a click event. The form's default button is pressed by Enter as well.
#include <functional>
#include <string>

#include "platform/Control.h"

namespace platform {

// Geometry in twips within the form's client area.
struct CommandButtonDesign {
  std::wstring caption;
  double left = 0, top = 0, width = 1215, height = 495;
  // Enter presses it wherever the focus is on its form. One button per form at most.
  bool isDefault = false;
};

class CommandButton : public Control {
 public:
  CommandButton(Form& owner, CommandButtonDesign design, std::function<void()> onClick = {});
  ~CommandButton() override { Destroy(); }

  const std::wstring& Caption() const { return design_.caption; }

  // The button's window while its form is loaded, else none; owned by the form.
  WindowHandle hwnd() const { return window_; }

  void Create() override;
  void Destroy() override;
  bool Command(int commandId) override;
  void ScaleChanged() override;

 private:
  // Enter on a form that is no dialog reaches a Windows form as the command IDOK
  // (IsDialogMessage asks the form for its default button, gets none, and sends
  // IDOK), so the default button takes that id on every platform.
  static constexpr int kDefaultCommandId = 1;

  CommandButtonDesign design_;
  std::function<void()> onClick_;
  int commandId_;
  WindowHandle window_{};
};

}  // namespace platform
