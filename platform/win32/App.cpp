#include "platform/App.h"

#include <cstdlib>
#include <exception>
#include <string_view>

#include "platform/Form.h"
#include "platform/Handlers.h"
#include "platform/Script.h"
#include "platform/win32/DueTimers.h"
#include "platform/win32/Executable.h"
#include "platform/win32/FormNative.h"

namespace platform {
namespace {

// Message boxes are the only dialogs of this program; ending one makes
// MessageBoxW return.
BOOL CALLBACK EndMessageBox(HWND window, LPARAM) {
  wchar_t className[16] = {};
  ::GetClassNameW(window, className, 16);
  if (std::wstring_view(className) == L"#32770") ::EndDialog(window, IDOK);
  return TRUE;
}

}  // namespace

// Our own loops look at the kept exception after every message; the system's are
// ended here.
void EndNativeLoops() {
  ::EndMenu();
  ::EnumThreadWindows(::GetCurrentThreadId(), &EndMessageBox, 0);
}

}  // namespace platform

namespace platform::App {
namespace {

// The executable's path at any length, beyond MAX_PATH too; in its ordinary
// spelling when the system gives it as an extended one ("\\?\C:\...").
std::wstring ModulePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, path.data(),
                                              static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + path.substr(8);
  if (path.rfind(L"\\\\?\\", 0) == 0) return path.substr(4);
  return path;
}


}  // namespace

std::wstring Path() {
  const std::wstring module = ModulePath();
  const std::size_t slash = module.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return L"";
  std::wstring folder = module.substr(0, slash);
  // A drive's root keeps its backslash: "C:\".
  if (folder.size() == 2 && folder[1] == L':') folder += L'\\';
  return folder;
}

std::wstring EXEName() {
  const std::wstring module = ModulePath();
  const std::size_t slash = module.find_last_of(L"\\/");
  std::wstring file = slash == std::wstring::npos ? module : module.substr(slash + 1);
  // Only the last extension goes: "a.b.exe" gives "a.b".
  const std::size_t dot = file.find_last_of(L'.');
  if (dot != std::wstring::npos) file.resize(dot);
  return file;
}

const wchar_t kPathSeparator = L'\\';

std::wstring SettingsFolder() { return Path(); }
std::wstring SettingsName() { return EXEName(); }

void DoEvents() {
  RethrowKept();
  // While a menu or a modal form is open, its loop further up the stack reads the
  // input: taken here, keys and clicks would miss the menu, and Enter the modal
  // form's default button. Leave them queued for that loop.
  const bool inputElsewhere = FormEvents::MenuLoopRunning() || ModalFormOpen();
  const UINT which = inputElsewhere ? PM_QS_POSTMESSAGE | PM_QS_PAINT | PM_QS_SENDMESSAGE : 0;
  FormEvents::ComposePending();
  MSG message;
  bool quit = false;
  while (!ExceptionKept() && ::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | which)) {
    if (message.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(message.wParam));
      quit = true;
      break;
    }
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  if (!quit) win32::RunDueTimers();
  RethrowKept();
}

namespace {

// A message or the timers' events, dispatched by the program's main loop: what
// they change is composed when they return.
template <typename Dispatch>
void DispatchInMainLoop(Dispatch&& dispatch) {
  {
    FormEvents::mainLoopDispatching = true;
    AtScopeEnd dispatched([] { FormEvents::mainLoopDispatching = false; });
    dispatch();
  }
  FormEvents::ComposePending();
}

}  // namespace

// After a message the loop looks at the queue again before it waits. After the
// timers' events it waits at once: the wait sees whatever was queued meanwhile, and
// a tick has serviced the queue at its end already, so an idle tick asks the window
// server nothing beyond the wait and the tick's own questions.
int Run() {
  MSG message;
  bool lookFirst = true;
  while (!ExceptionKept()) {
    if (!lookFirst && !win32::WaitForMessageOrTimer()) {
      DispatchInMainLoop([] { win32::RunDueTimers(); });
      continue;
    }
    lookFirst = ::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE;
    if (!lookFirst) continue;
    if (message.message == WM_QUIT) break;
    ::TranslateMessage(&message);
    DispatchInMainLoop([&message] { ::DispatchMessageW(&message); });
  }
  RethrowKept();
  return 0;
}

void End() {
  // If the script's handler returns, the process still exits, without unwinding the stack.
  if (const auto& scripted = script::Current().end) scripted();
  ::ExitProcess(0);
}

WindowHandle OwnerWindow() {
  // Created at the first call and shared afterwards, so the title is read once. Without WS_VISIBLE
  // it stays hidden.
  static const HWND owner = [] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &::DefWindowProcW;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"TovrelOwner";
    ::RegisterClassExW(&windowClass);
    return ::CreateWindowExW(WS_EX_TOOLWINDOW, L"TovrelOwner", Title().c_str(), WS_POPUP, 0, 0,
                             0, 0, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  }();
  return win32::ToHandle<WindowHandle>(owner);
}

}  // namespace platform::App
