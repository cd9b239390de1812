#include "platform/CommandButton.h"

#include "platform/Form.h"
#include "platform/Screen.h"
#include "platform/win32/Native.h"

namespace platform {

// The button sends its command id to the form in WM_COMMAND.
void CommandButton::Create() {
  static_assert(kDefaultCommandId == IDOK);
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

}  // namespace platform
