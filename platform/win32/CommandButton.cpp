#include "platform/CommandButton.h"

#include <cmath>

#include "platform/Form.h"
#include "platform/Scale.h"
#include "platform/win32/Dpi.h"

namespace platform {
namespace {

// The window property that holds a font made for the button, which it owns.
constexpr wchar_t kOwnFontProperty[] = L"TovrelButtonFont";

// The system's dialog font at the form's density: the stock font itself where that
// is the system's density, else a copy of it made larger or smaller.
HFONT FontFor(const Form& form, bool& owned) {
  auto stock = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  const double dpi = scale::kBaseDotsPerInch * form.Scale();
  owned = std::lround(dpi) != win32::SystemDpi();
  if (!owned) return stock;
  LOGFONTW font{};
  ::GetObjectW(stock, sizeof font, &font);
  font.lfHeight = static_cast<LONG>(std::lround(font.lfHeight * dpi / win32::SystemDpi()));
  font.lfWidth = 0;
  HFONT made = ::CreateFontIndirectW(&font);
  owned = made != nullptr;
  return made != nullptr ? made : stock;
}

void ReleaseOwnFont(HWND button) {
  if (auto font = static_cast<HFONT>(::RemovePropW(button, kOwnFontProperty))) {
    ::DeleteObject(font);
  }
}

// Places the button at its design geometry in the form's scale and gives it the
// font for that scale.
void Lay(HWND button, const Form& form, const CommandButtonDesign& design) {
  ::SetWindowPos(button, nullptr, form.TwipsToDevice(design.left), form.TwipsToDevice(design.top),
                 form.TwipsToDevice(design.width), form.TwipsToDevice(design.height),
                 SWP_NOZORDER | SWP_NOACTIVATE);
  bool owned = false;
  HFONT font = FontFor(form, owned);
  ::SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  ReleaseOwnFont(button);
  if (owned) ::SetPropW(button, kOwnFontProperty, font);
}

}  // namespace

// The button sends its command id to the form in WM_COMMAND.
void CommandButton::Create() {
  static_assert(kDefaultCommandId == IDOK);
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP |
                      (design_.isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
  HWND button = ::CreateWindowExW(
      0, L"BUTTON", design_.caption.c_str(), style, 0, 0, 0, 0,
      win32::ToHwnd(Owner().WindowIfLoaded()),
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(commandId_)), ::GetModuleHandleW(nullptr),
      nullptr);
  Lay(button, Owner(), design_);
  window_ = win32::ToHandle<WindowHandle>(button);
}

void CommandButton::ScaleChanged() {
  if (window_ != WindowHandle{}) Lay(win32::ToHwnd(window_), Owner(), design_);
}

void CommandButton::Destroy() {
  if (window_ == WindowHandle{}) return;
  HWND button = win32::ToHwnd(window_);
  window_ = WindowHandle{};
  HANDLE font = ::RemovePropW(button, kOwnFontProperty);
  ::DestroyWindow(button);
  if (font != nullptr) ::DeleteObject(font);
}

}  // namespace platform
