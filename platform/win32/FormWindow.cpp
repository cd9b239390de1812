// A form's window on Windows: creating it at its design geometry, showing it
// (also modally), its position and size in twips, and destroying it.
#include <cmath>
#include <vector>

#include "platform/App.h"
#include "platform/Control.h"
#include "platform/Form.h"
#include "platform/Handlers.h"
#include "platform/Scale.h"
#include "platform/Screen.h"
#include "platform/win32/Dpi.h"
#include "platform/win32/DueTimers.h"
#include "platform/win32/FormNative.h"

namespace platform {
namespace {

constexpr wchar_t kWindowClass[] = L"TovrelForm";

int g_modalLoops = 0;  // ShowModal loops running, one inside the other

DWORD StyleOf(const FormDesign& design) {
  switch (design.border) {
    case BorderStyle::FixedDialog:
      return WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_CLIPCHILDREN;
    case BorderStyle::None:
    default:
      return WS_POPUP | WS_CLIPCHILDREN;
  }
}

DWORD ExStyleOf(const FormDesign& design) {
  DWORD exStyle = design.showInTaskbar ? WS_EX_APPWINDOW : 0;
  if (design.border == BorderStyle::FixedDialog) exStyle |= WS_EX_DLGMODALFRAME;
  // A borderless form without a taskbar button is a tool window; a framed one gets
  // the hidden application window as its owner instead, which keeps its caption.
  if (!design.showInTaskbar && design.border == BorderStyle::None) exStyle |= WS_EX_TOOLWINDOW;
  return exStyle;
}

void RegisterWindowClass() {
  static const ATOM registered = [] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_OWNDC | CS_DBLCLKS;
    windowClass.lpfnWndProc = &FormEvents::WindowProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kWindowClass;
    return ::RegisterClassExW(&windowClass);
  }();
  (void)registered;
}

RECT WindowRect(HWND window) {
  RECT rect{};
  ::GetWindowRect(window, &rect);
  return rect;
}

// Moves or sizes the window of a loaded form without activating it.
void PlaceWindow(HWND window, int x, int y, int width, int height, UINT flags) {
  ::SetWindowPos(window, nullptr, x, y, width, height, flags | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

void Form::NativeDeleter::operator()(Native* native) const { delete native; }

void Form::CreateWindowNow() {
  RegisterWindowClass();
  native_.reset(new Native);
  const DWORD style = StyleOf(design_);
  const DWORD exStyle = ExStyleOf(design_);
  // The density of the monitor the window opens on; a centred form opens on the
  // primary one.
  const POINT place = design_.centerOnScreen
                          ? POINT{0, 0}
                          : POINT{Screen::TwipsToPixelsX(design_.left),
                                  Screen::TwipsToPixelsY(design_.top)};
  const int dpi = win32::DpiAt(place);
  scale_ = scale::FormScale(design_.border, dpi, win32::WorkAreaWidthAt(place));
  RECT frame{0, 0, TwipsToDevice(design_.clientWidth), TwipsToDevice(design_.clientHeight)};
  win32::AdjustWindowRectForDpi(frame, style, exStyle, dpi);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  int x = TwipsToDevice(design_.left);
  int y = TwipsToDevice(design_.top);
  if (design_.centerOnScreen) {
    x = (::GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    y = (::GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  }
  HWND owner = design_.border == BorderStyle::None ? nullptr : win32::ToHwnd(App::OwnerWindow());
  // The window procedure keeps `this` from WM_NCCREATE on and sets native_->window.
  HWND hwnd = ::CreateWindowExW(exStyle, kWindowClass, design_.caption.c_str(), style, x, y,
                                width, height, owner, nullptr, ::GetModuleHandleW(nullptr),
                                this);
  native_->window = hwnd;
  if (design_.icon != IconHandle{}) {
    const auto icon = reinterpret_cast<LPARAM>(win32::ToHicon(design_.icon));
    ::SendMessageW(hwnd, WM_SETICON, ICON_BIG, icon);
    ::SendMessageW(hwnd, WM_SETICON, ICON_SMALL, icon);
  }
}

void Form::DestroyWindowNow() {
  HWND hwnd = native_->window;
  // A menu's loop ends with its window, which gets no word of it any more.
  if (native_->inMenuLoop) {
    native_->inMenuLoop = false;
    win32::SystemLoopEnds();
  }
  ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
  ::DestroyWindow(hwnd);
}

void Form::LastFormUnloaded() { ::PostQuitMessage(0); }

WindowHandle Form::WindowIfLoaded() const {
  return native_ ? win32::ToHandle<WindowHandle>(native_->window) : WindowHandle{};
}

void Form::Show() {
  Load();
  if (!loaded_) return;
  ::ShowWindow(native_->window, SW_SHOW);
  ::UpdateWindow(native_->window);
}

void Form::ShowModal() {
  // Windows gives the input to no window of ours when the modal form goes away, so
  // it goes back to the window that had it before the form loaded.
  RethrowKept();
  HWND previousForeground = ::GetForegroundWindow();
  Load();
  if (!loaded_) return;
  std::vector<HWND> disabled;
  for (Form* form : LoadedForms()) {
    if (form == this || form->native_ == nullptr) continue;
    HWND other = form->native_->window;
    if (::IsWindowEnabled(other)) {
      ::EnableWindow(other, FALSE);
      disabled.push_back(other);
    }
  }
  {
    ++g_modalLoops;
    AtScopeEnd ended([&disabled] {
      --g_modalLoops;
      for (HWND other : disabled) {
        if (::IsWindow(other)) ::EnableWindow(other, TRUE);
      }
    });
    Show();
    HWND own = native_->window;
    ::SetForegroundWindow(own);
    MSG message;
    while (loaded_ && !ExceptionKept()) {
      FormEvents::ComposePending();
      if (!::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (!win32::WaitForMessageOrTimer()) win32::RunDueTimers();
        continue;
      }
      if (message.message == WM_QUIT) {
        ::PostQuitMessage(static_cast<int>(message.wParam));
        break;
      }
      if (!::IsDialogMessageW(own, &message)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
      }
    }
  }
  RethrowKept();
  if (::IsWindow(previousForeground)) ::SetForegroundWindow(previousForeground);
}

bool ModalFormOpen() { return g_modalLoops > 0; }

double Form::Left() const {
  return loaded_ ? scale::DeviceToTwips(WindowRect(native_->window).left, scale_) : design_.left;
}
double Form::Top() const {
  return loaded_ ? scale::DeviceToTwips(WindowRect(native_->window).top, scale_) : design_.top;
}
double Form::Width() const {
  if (!loaded_) return design_.clientWidth;
  const RECT rect = WindowRect(native_->window);
  return scale::DeviceToTwips(rect.right - rect.left, scale_);
}
double Form::Height() const {
  if (!loaded_) return design_.clientHeight;
  const RECT rect = WindowRect(native_->window);
  return scale::DeviceToTwips(rect.bottom - rect.top, scale_);
}

void Form::SetLeft(double twips) {
  Load();
  const RECT rect = WindowRect(native_->window);
  PlaceWindow(native_->window, TwipsToDevice(twips), rect.top, 0, 0, SWP_NOSIZE);
}
void Form::SetTop(double twips) {
  Load();
  const RECT rect = WindowRect(native_->window);
  PlaceWindow(native_->window, rect.left, TwipsToDevice(twips), 0, 0, SWP_NOSIZE);
}
void Form::SetWidth(double twips) {
  Load();
  const RECT rect = WindowRect(native_->window);
  PlaceWindow(native_->window, 0, 0, TwipsToDevice(twips), rect.bottom - rect.top, SWP_NOMOVE);
  FormEvents::ResizeSurface(*this);
}
void Form::SetHeight(double twips) {
  Load();
  const RECT rect = WindowRect(native_->window);
  PlaceWindow(native_->window, 0, 0, rect.right - rect.left, TwipsToDevice(twips), SWP_NOMOVE);
  FormEvents::ResizeSurface(*this);
}

// The form keeps its layout: its window takes the size that the layout has at the
// new scale, at the place the system suggests, and is shaped, painted and lettered
// afresh. A borderless form carries the strip's scale for the screen's metrics.
void FormEvents::DpiChanged(Form& form, int dpi, const RECT& suggested) {
  Form::Native& native = *form.native_;
  const double oldScale = form.scale_;
  const double newScale = scale::FormScale(
      form.design_.border, dpi, win32::WorkAreaWidthAt(POINT{suggested.left, suggested.top}));
  if (form.design_.border == BorderStyle::None) win32::SetScreenScale(static_cast<int>(newScale));
  if (newScale == oldScale) {
    PlaceWindow(native.window, suggested.left, suggested.top, 0, 0, SWP_NOSIZE);
    return;
  }
  RECT client{};
  ::GetClientRect(native.window, &client);
  form.scale_ = newScale;
  RECT frame{0, 0, static_cast<LONG>(std::lround(client.right / oldScale * newScale)),
             static_cast<LONG>(std::lround(client.bottom / oldScale * newScale))};
  win32::AdjustWindowRectForDpi(frame, StyleOf(form.design_), ExStyleOf(form.design_), dpi);
  PlaceWindow(native.window, suggested.left, suggested.top, frame.right - frame.left,
              frame.bottom - frame.top, 0);
  ResizeSurface(form);
  if (!native.shapeData.empty()) {
    if (HRGN shape = win32::ScaledRegion(native.shapeData, newScale)) {
      if (::SetWindowRgn(native.window, shape, TRUE) == 0) ::DeleteObject(shape);
    }
  }
  for (Control* control : form.controls_) control->ScaleChanged();
  form.Invalidate();
  form.Form_WorkAreaChanged();
}

}  // namespace platform
