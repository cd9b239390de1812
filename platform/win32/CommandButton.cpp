#include "platform/CommandButton.h"

#include <utility>

#include "platform/Form.h"
#include "platform/Screen.h"
#include "platform/win32/Native.h"

namespace platform {
namespace {
// Enter on a form that is no dialog reaches it as the command IDOK (IsDialogMessage
// asks the form for its default button, gets none, and sends IDOK), so the default
// button takes that id. Other buttons count from an id that no dialog command uses.
int CommandIdFor(bool isDefault) {
  static int next = 100;
  return isDefault ? IDOK : next++;
}
}  // namespace

CommandButton::CommandButton(Form& owner, CommandButtonDesign design,
                             std::function<void()> onClick)
    : Control(owner),
      design_(std::move(design)),
      onClick_(std::move(onClick)),
      commandId_(CommandIdFor(design_.isDefault)) {}

void CommandButton::Create() {
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP |
                      (design_.isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
  HWND button = ::CreateWindowExW(
      0, L"BUTTON", design_.caption.c_str(), style, Screen::TwipsToPixelsX(design_.left),
      Screen::TwipsToPixelsY(design_.top), Screen::TwipsToPixelsX(design_.width),
      Screen::TwipsToPixelsY(design_.height), win32::ToHwnd(Owner().WindowIfLoaded()),
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(commandId_)), ::GetModuleHandleW(nullptr),
      nullptr);
  // The stock GUI font belongs to the system; the button only borrows it.
  ::SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)),
                 FALSE);
  window_ = win32::ToHandle<WindowHandle>(button);
}

void CommandButton::Destroy() {
  if (window_ != WindowHandle{}) ::DestroyWindow(win32::ToHwnd(window_));
  window_ = WindowHandle{};
}

bool CommandButton::Command(int commandId) {
  if (commandId != commandId_ || window_ == WindowHandle{}) return false;
  if (onClick_) onClick_();
  return true;
}

}  // namespace platform
