#include "platform/Form.h"

#include <algorithm>

#include "platform/App.h"
#include "platform/Control.h"
#include "platform/Menu.h"
#include "platform/Picture.h"
#include "platform/Screen.h"
#include "platform/WindowsHeaders.h"

namespace platform {
namespace {

constexpr wchar_t kWindowClass[] = L"TovrelForm";

// Never destroyed: forms that live in statics unload themselves at exit, after
// other statics are gone.
std::vector<Form*>& LoadedList() {
  static auto* forms = new std::vector<Form*>;
  return *forms;
}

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

void FillWithColor(HDC dc, int width, int height, Color color) {
  HBRUSH brush = ::CreateSolidBrush(color);
  const RECT all{0, 0, width, height};
  ::FillRect(dc, &all, brush);
  ::DeleteObject(brush);
}

RECT WindowRect(WindowHandle window) {
  RECT rect{};
  ::GetWindowRect(ToHwnd(window), &rect);
  return rect;
}

}  // namespace

void Control::LoadOwner() const { owner_.Load(); }
Control::Control(Form& owner) : owner_(owner) { owner.Register(*this); }
Control::~Control() { owner_.Unregister(*this); }

struct Form::Events {
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static void Paint(Form& form);
  static void MouseDown(Form& form, int button, LPARAM position);
  static void LeftUp(Form& form, LPARAM position);
};

Form::Form(FormDesign design) : design_(std::move(design)) {}

Form::~Form() {
  if (loaded_) {
    for (Control* control : controls_) control->Destroy();
    DestroySurface();
    ReleaseCompose();
    ::SetWindowLongPtrW(ToHwnd(window_), GWLP_USERDATA, 0);
    ::DestroyWindow(ToHwnd(window_));
    auto& forms = LoadedList();
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
  }
}

void Form::Register(Control& control) { controls_.push_back(&control); }

void Form::Unregister(Control& control) {
  controls_.erase(std::remove(controls_.begin(), controls_.end(), &control), controls_.end());
  if (pressedControl_ == &control) pressedControl_ = nullptr;
}

void Form::Load() {
  if (loaded_) return;
  loaded_ = true;
  LoadedList().push_back(this);
  CreateWindowNow();
  for (Control* control : controls_) control->Create();
  Form_Load();
}

void Form::CreateWindowNow() {
  static const ATOM registered = [] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_OWNDC | CS_DBLCLKS;
    windowClass.lpfnWndProc = &Events::WindowProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kWindowClass;
    return ::RegisterClassExW(&windowClass);
  }();
  (void)registered;

  const DWORD style = StyleOf(design_);
  const DWORD exStyle = ExStyleOf(design_);
  RECT frame{0, 0, Screen::TwipsToPixelsX(design_.clientWidth),
             Screen::TwipsToPixelsY(design_.clientHeight)};
  ::AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  int x = Screen::TwipsToPixelsX(design_.left);
  int y = Screen::TwipsToPixelsY(design_.top);
  if (design_.centerOnScreen) {
    x = (::GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    y = (::GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  }
  HWND owner = design_.border == BorderStyle::None ? nullptr : ToHwnd(App::OwnerWindow());
  HWND hwnd = ::CreateWindowExW(exStyle, kWindowClass, design_.caption.c_str(), style, x, y,
                                width, height, owner, nullptr, ::GetModuleHandleW(nullptr),
                                this);
  window_ = ToHandle(hwnd);
  if (design_.icon != 0) {
    ::SendMessageW(hwnd, WM_SETICON, ICON_BIG, static_cast<LPARAM>(design_.icon));
    ::SendMessageW(hwnd, WM_SETICON, ICON_SMALL, static_cast<LPARAM>(design_.icon));
  }
}

void Form::Show() {
  Load();
  if (!loaded_) return;
  ::ShowWindow(ToHwnd(window_), SW_SHOW);
  ::UpdateWindow(ToHwnd(window_));
}

void Form::ShowModal() {
  // Windows gives the input to no window of ours when the modal form goes away, so
  // it goes back to the window that had it before the form loaded.
  HWND previousForeground = ::GetForegroundWindow();
  Load();
  if (!loaded_) return;
  std::vector<HWND> disabled;
  for (Form* form : LoadedForms()) {
    if (form == this) continue;
    HWND other = ToHwnd(form->window_);
    if (::IsWindowEnabled(other)) {
      ::EnableWindow(other, FALSE);
      disabled.push_back(other);
    }
  }
  Show();
  ::SetForegroundWindow(ToHwnd(window_));
  ++g_modalLoops;
  MSG message;
  while (loaded_) {
    const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
    if (got <= 0) {
      ::PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    if (!::IsDialogMessageW(ToHwnd(window_), &message)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
  --g_modalLoops;
  for (HWND other : disabled) {
    if (::IsWindow(other)) ::EnableWindow(other, TRUE);
  }
  if (::IsWindow(previousForeground)) ::SetForegroundWindow(previousForeground);
}

void Form::Unload(int unloadMode) {
  if (!loaded_ || unloading_) return;
  unloading_ = true;
  int cancel = 0;
  Form_QueryUnload(cancel, unloadMode);
  if (cancel != 0 || !loaded_) {
    unloading_ = false;
    return;
  }
  for (Control* control : controls_) control->Destroy();
  DestroySurface();
  ReleaseCompose();
  repaintPending_ = false;
  HWND hwnd = ToHwnd(window_);
  ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
  ::DestroyWindow(hwnd);
  window_ = 0;
  autoRedraw_ = false;
  loaded_ = false;
  unloading_ = false;
  pressedControl_ = nullptr;
  auto& forms = LoadedList();
  forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
  if (forms.empty()) ::PostQuitMessage(0);
}

void Form::Form_MouseDown(int, int, float, float) {}
void Form::Form_QueryUnload(int&, int) {}

double Form::Left() const {
  return loaded_ ? WindowRect(window_).left * Screen::TwipsPerPixelX() : design_.left;
}
double Form::Top() const {
  return loaded_ ? WindowRect(window_).top * Screen::TwipsPerPixelY() : design_.top;
}
double Form::Width() const {
  if (!loaded_) return design_.clientWidth;
  const RECT rect = WindowRect(window_);
  return (rect.right - rect.left) * Screen::TwipsPerPixelX();
}
double Form::Height() const {
  if (!loaded_) return design_.clientHeight;
  const RECT rect = WindowRect(window_);
  return (rect.bottom - rect.top) * Screen::TwipsPerPixelY();
}

void Form::SetLeft(double twips) {
  Load();
  const RECT rect = WindowRect(window_);
  ::SetWindowPos(ToHwnd(window_), nullptr, Screen::TwipsToPixelsX(twips), rect.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
void Form::SetTop(double twips) {
  Load();
  const RECT rect = WindowRect(window_);
  ::SetWindowPos(ToHwnd(window_), nullptr, rect.left, Screen::TwipsToPixelsY(twips), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
void Form::SetWidth(double twips) {
  Load();
  const RECT rect = WindowRect(window_);
  ::SetWindowPos(ToHwnd(window_), nullptr, 0, 0, Screen::TwipsToPixelsX(twips),
                 rect.bottom - rect.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ResizeSurface();
}
void Form::SetHeight(double twips) {
  Load();
  const RECT rect = WindowRect(window_);
  ::SetWindowPos(ToHwnd(window_), nullptr, 0, 0, rect.right - rect.left,
                 Screen::TwipsToPixelsY(twips), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ResizeSurface();
}

void Form::SetAutoRedraw(bool on) {
  Load();
  if (on == autoRedraw_) return;
  autoRedraw_ = on;
  if (on) {
    ResizeSurface();
  } else {
    DestroySurface();
  }
  Invalidate();
}

void Form::SetBackColor(Color color) {
  design_.backColor = color;
  if (loaded_) Cls();
}

// The persistent surface: a 32-bit top-down DIB section of the client size, so that
// pictures copied onto it keep their exact colours.
void Form::ResizeSurface() {
  if (!autoRedraw_) return;
  RECT client{};
  ::GetClientRect(ToHwnd(window_), &client);
  const int width = std::max<int>(1, client.right);
  const int height = std::max<int>(1, client.bottom);
  if (surface_ != 0 && width == surfaceWidth_ && height == surfaceHeight_) return;

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = surfaceDc_ != 0 ? ToHdc(surfaceDc_) : ::CreateCompatibleDC(nullptr);
  HDC copyDc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ copyOld = ::SelectObject(copyDc, bitmap);
  FillWithColor(copyDc, width, height, design_.backColor);
  if (surface_ != 0) {
    ::BitBlt(copyDc, 0, 0, std::min(width, surfaceWidth_), std::min(height, surfaceHeight_),
             dc, 0, 0, SRCCOPY);
  }
  ::SelectObject(copyDc, copyOld);
  ::DeleteDC(copyDc);

  HGDIOBJ previous = ::SelectObject(dc, bitmap);
  if (surface_ == 0) {
    surfaceOld_ = ToHandle(previous);
  } else {
    ::DeleteObject(ToObject(surface_));
  }
  surfaceDc_ = ToHandle(dc);
  surface_ = ToHandle(bitmap);
  surfaceWidth_ = width;
  surfaceHeight_ = height;
}

void Form::DestroySurface() {
  if (surfaceDc_ == 0) return;
  HDC dc = ToHdc(surfaceDc_);
  ::SelectObject(dc, ToObject(surfaceOld_));
  ::DeleteObject(ToObject(surface_));
  ::DeleteDC(dc);
  surfaceDc_ = surface_ = surfaceOld_ = 0;
  surfaceWidth_ = surfaceHeight_ = 0;
}

WindowHandle Form::hwnd() {
  Load();
  return window_;
}

DeviceContext Form::hdc() {
  Load();
  if (autoRedraw_) return surfaceDc_;
  return ToHandle(::GetDC(ToHwnd(window_)));  // the class DC: owned by the window
}

void Form::Cls() {
  HDC dc = ToHdc(hdc());
  RECT client{};
  ::GetClientRect(ToHwnd(window_), &client);
  FillWithColor(dc, client.right, client.bottom, design_.backColor);
  Invalidate();
}

void Form::PaintPicture(const Picture& picture, double x, double y) {
  HDC dc = ToHdc(hdc());
  ::BitBlt(dc, Screen::TwipsToPixelsX(x), Screen::TwipsToPixelsY(y), picture.WidthPixels(),
           picture.HeightPixels(), ToHdc(picture.SourceDc()), 0, 0, SRCCOPY);
  Invalidate();
}

void Form::PopupMenu(MenuItem& menu) {
  HWND hwnd = ToHwnd(this->hwnd());
  menu.Owner().Load();
  POINT pointer{};
  ::GetCursorPos(&pointer);
  // A popup menu closes properly only when its owner is the foreground window.
  ::SetForegroundWindow(hwnd);
  const int command = ::TrackPopupMenuEx(reinterpret_cast<HMENU>(menu.SubmenuHandle()),
                                         TPM_LEFTALIGN | TPM_LEFTBUTTON | TPM_RETURNCMD,
                                         pointer.x, pointer.y, hwnd, nullptr);
  ::PostMessageW(hwnd, WM_NULL, 0, 0);
  if (command != 0) menu.Dispatch(command);
}

void Form::Invalidate() {
  if (window_ == 0 || repaintPending_) return;
  repaintPending_ = true;
  ::InvalidateRect(ToHwnd(window_), nullptr, FALSE);
}

void Form::ReleaseCompose() {
  if (composeDc_ == 0) return;
  ::SelectObject(ToHdc(composeDc_), ToObject(composeOld_));
  ::DeleteObject(ToObject(composed_));
  ::DeleteDC(ToHdc(composeDc_));
  composeDc_ = composed_ = composeOld_ = 0;
  composeWidth_ = composeHeight_ = 0;
}

std::vector<Form*> LoadedForms() { return LoadedList(); }
bool ModalFormOpen() { return g_modalLoops > 0; }

// Paints the persistent surface (or the background colour) and the windowless
// controls over it through one off-screen copy, so nothing flickers.
void Form::Events::Paint(Form& form) {
  form.repaintPending_ = false;
  PAINTSTRUCT paint;
  HDC windowDc = ::BeginPaint(ToHwnd(form.window_), &paint);
  RECT client{};
  ::GetClientRect(ToHwnd(form.window_), &client);
  const int width = std::max<LONG>(1, client.right);
  const int height = std::max<LONG>(1, client.bottom);
  if (form.composeDc_ == 0 || form.composeWidth_ != width || form.composeHeight_ != height) {
    form.ReleaseCompose();
    HDC composeDc = ::CreateCompatibleDC(windowDc);
    HBITMAP composed = ::CreateCompatibleBitmap(windowDc, width, height);
    form.composeOld_ = ToHandle(::SelectObject(composeDc, composed));
    form.composeDc_ = ToHandle(composeDc);
    form.composed_ = ToHandle(composed);
    form.composeWidth_ = width;
    form.composeHeight_ = height;
  }
  HDC composeDc = ToHdc(form.composeDc_);
  FillWithColor(composeDc, client.right, client.bottom, form.design_.backColor);
  if (form.autoRedraw_) {
    ::BitBlt(composeDc, 0, 0, form.surfaceWidth_, form.surfaceHeight_,
             ToHdc(form.surfaceDc_), 0, 0, SRCCOPY);
  }
  for (Control* control : form.controls_) control->Paint(ToHandle(composeDc));
  ::BitBlt(windowDc, 0, 0, client.right, client.bottom, composeDc, 0, 0, SRCCOPY);
  ::EndPaint(ToHwnd(form.window_), &paint);
}

void Form::Events::MouseDown(Form& form, int button, LPARAM position) {
  const int x = static_cast<short>(LOWORD(position));
  const int y = static_cast<short>(HIWORD(position));
  // A left press on a windowless control that takes clicks belongs to that control;
  // its click comes when the button is released over it.
  if (button == MouseButton::Left) {
    for (Control* control : form.controls_) {
      if (control->TakesClickAt(x, y)) {
        form.pressedControl_ = control;
        ::SetCapture(ToHwnd(form.window_));
        return;
      }
    }
  }
  int shift = 0;
  if (::GetKeyState(VK_SHIFT) < 0) shift |= 1;
  if (::GetKeyState(VK_CONTROL) < 0) shift |= 2;
  if (::GetKeyState(VK_MENU) < 0) shift |= 4;
  form.Form_MouseDown(button, shift, static_cast<float>(x * Screen::TwipsPerPixelX()),
                      static_cast<float>(y * Screen::TwipsPerPixelY()));
}

void Form::Events::LeftUp(Form& form, LPARAM position) {
  Control* pressed = form.pressedControl_;
  if (pressed == nullptr) return;
  form.pressedControl_ = nullptr;
  ::ReleaseCapture();
  const int x = static_cast<short>(LOWORD(position));
  const int y = static_cast<short>(HIWORD(position));
  if (pressed->TakesClickAt(x, y)) pressed->Click();
}

LRESULT CALLBACK Form::Events::WindowProc(HWND hwnd, UINT message, WPARAM wParam,
                                          LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  Form* form = reinterpret_cast<Form*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (form == nullptr) return ::DefWindowProcW(hwnd, message, wParam, lParam);
  if (form->window_ == 0) form->window_ = ToHandle(hwnd);

  switch (message) {
    case WM_PAINT:
      Paint(*form);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT covers every pixel
    case WM_SIZE:
      form->ResizeSurface();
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
      for (Control* control : form->controls_) control->TimerFired(static_cast<std::intptr_t>(wParam));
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
