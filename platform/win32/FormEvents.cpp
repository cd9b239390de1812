// A form's window procedure on Windows: painting, mouse presses routed to the
// windowless controls or to the form's MouseDown, timers, commands, close requests
// and changes of the work area.
#include "platform/Control.h"
#include "platform/Form.h"
#include "platform/Handlers.h"
#include "platform/Scale.h"
#include "platform/Screen.h"
#include "platform/win32/DueTimers.h"
#include "platform/win32/FormNative.h"

namespace platform {
namespace {

// The layout pixel under a mouse position in the window's client area.
POINT PointOf(const Form& form, LPARAM position) {
  const int x = static_cast<short>(LOWORD(position));
  const int y = static_cast<short>(HIWORD(position));
  return POINT{scale::DeviceToLayout(x, form.Scale()), scale::DeviceToLayout(y, form.Scale())};
}

int ShiftState() {
  int shift = 0;
  if (::GetKeyState(VK_SHIFT) < 0) shift |= 1;
  if (::GetKeyState(VK_CONTROL) < 0) shift |= 2;
  if (::GetKeyState(VK_MENU) < 0) shift |= 4;
  return shift;
}

Control* ControlTakingClickAt(Form& form, POINT point) {
  for (Control* control : form.Controls()) {
    if (control->TakesClickAt(point.x, point.y)) return control;
  }
  return nullptr;
}

}  // namespace

// A press over a windowless control that takes clicks belongs to that control, not
// to the form: a left press is its click when released over it, other buttons do
// nothing there.
void FormEvents::MouseDown(Form& form, int button, LPARAM position) {
  const POINT point = PointOf(form, position);
  if (Control* control = ControlTakingClickAt(form, point)) {
    if (button == MouseButton::Left) {
      form.pressedControl_ = control;
      ::SetCapture(form.native_->window);
    }
    return;
  }
  form.Form_MouseDown(button, ShiftState(), static_cast<float>(point.x * Screen::TwipsPerPixelX()),
                      static_cast<float>(point.y * Screen::TwipsPerPixelY()));
}

void FormEvents::LeftUp(Form& form, LPARAM position) {
  Control* pressed = form.pressedControl_;
  if (pressed == nullptr) return;
  form.pressedControl_ = nullptr;
  ::ReleaseCapture();
  const POINT point = PointOf(form, position);
  if (pressed->TakesClickAt(point.x, point.y)) pressed->Click();
}

int Form::ChooseFromPopupMenu(WindowHandle owner, MenuHandle popup) {
  HWND window = win32::ToHwnd(owner);
  POINT pointer{};
  ::GetCursorPos(&pointer);
  // A popup menu closes properly only when its owner is the foreground window.
  ::SetForegroundWindow(window);
  FormEvents::ComposePending();
  RethrowKept();
  const int command = ::TrackPopupMenuEx(win32::ToHmenu(popup),
                                         TPM_LEFTALIGN | TPM_LEFTBUTTON | TPM_RETURNCMD,
                                         pointer.x, pointer.y, window, nullptr);
  ::PostMessageW(window, WM_NULL, 0, 0);
  RethrowKept();
  return command;
}

// A popup menu and a window's own menu tell their window when their loop begins and
// ends. Knowing it here spares asking the window server at every DoEvents; the flag
// goes with the window, so a window destroyed while its menu was open leaves none.
bool FormEvents::MenuLoopRunning() {
  for (Form* form : LoadedForms()) {
    if (form->native_ != nullptr && form->native_->inMenuLoop) return true;
  }
  return false;
}

LRESULT CALLBACK FormEvents::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  Form* form = reinterpret_cast<Form*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (form == nullptr || form->native_ == nullptr) {
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
  }
  // Messages sent during CreateWindowEx arrive before it returns the window.
  if (form->native_->window == nullptr) form->native_->window = hwnd;
  ++windowProcDepth;
  AtScopeEnd depth([] { --windowProcDepth; });
  LRESULT result = 0;
  RunHandler([&] { result = Handle(*form, hwnd, message, wParam, lParam); });
  return result;
}

LRESULT FormEvents::Handle(Form& formRef, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Form* form = &formRef;

  switch (message) {
    case WM_PAINT:
      Paint(*form);
      return 0;
    case kComposeMessage:
      form->native_->composePosted = false;
      if (form->native_->checkPending) ComposeAndCompare(*form);
      return 0;
    case WM_NCPAINT:
      // A borderless form has no frame to paint. The default painting would still
      // take a window device context and tell the desktop window, two trips to
      // the window server each, at every new shape that uncovers pixels.
      if (form->design_.border == BorderStyle::None) return 0;
      break;
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT covers every pixel
    case WM_SIZE:
      ResizeSurface(*form);
      form->Invalidate();
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      MouseDown(*form, MouseButton::Left, lParam);
      return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      MouseDown(*form, MouseButton::Right, lParam);
      return 0;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
      MouseDown(*form, MouseButton::Middle, lParam);
      return 0;
    case WM_LBUTTONUP:
      LeftUp(*form, lParam);
      return 0;
    case WM_TIMER:
      for (Control* control : form->controls_) {
        control->TimerFired(static_cast<std::intptr_t>(wParam));
      }
      return 0;
    case WM_COMMAND:
      for (Control* control : form->controls_) {
        if (control->Command(LOWORD(wParam))) return 0;
      }
      break;
    case WM_SETFOCUS:
      // As in a dialog, the first control that takes the focus (a button) gets it.
      if (HWND first = ::GetNextDlgTabItem(hwnd, nullptr, FALSE);
          first != nullptr && ::IsChild(hwnd, first)) {
        ::SetFocus(first);
      }
      return 0;
    case WM_ENTERMENULOOP:
      if (!form->native_->inMenuLoop) win32::SystemLoopBegins();
      form->native_->inMenuLoop = true;
      break;
    case WM_EXITMENULOOP:
      if (form->native_->inMenuLoop) win32::SystemLoopEnds();
      form->native_->inMenuLoop = false;
      break;
    case WM_ENTERSIZEMOVE:  // the system's loop that moves the window
      win32::SystemLoopBegins();
      break;
    case WM_EXITSIZEMOVE:
      win32::SystemLoopEnds();
      break;
    case WM_SETTINGCHANGE:
      if (wParam == SPI_SETWORKAREA) form->Form_WorkAreaChanged();
      break;
    case WM_DISPLAYCHANGE:
      form->Form_WorkAreaChanged();
      break;
    case WM_DPICHANGED:
      DpiChanged(*form, HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_CLOSE:
      form->Unload(UnloadMode::FormControlMenu);
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      if (wParam) form->Unload(UnloadMode::AppWindows);
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace platform
