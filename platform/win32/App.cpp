/*
 * Gives the program its place on disk, its message loops, its exit and a hidden owner window.
 * Folder and settings names are cut from the module path, read afresh at each call. Run and
 * DoEvents both dispatch messages and share the pending-frame state in FormEvents: a handler run
 * by the main loop may change a form without posting a check, so both loops call ComposePending
 * themselves.
 */
#include "platform/App.h"

#include <cstdlib>

#include "platform/Form.h"
#include "platform/Script.h"
#include "platform/win32/Executable.h"
#include "platform/win32/FormNative.h"

namespace platform::App {
namespace {

std::wstring ModulePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, path.data(),
                                              static_cast<DWORD>(path.size()));
    // A truncated path returns the full buffer size, so only a smaller length is complete;
    // otherwise 260 characters become 520, and so on.
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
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
  // While a menu or a modal form is open, its loop further up the stack reads the
  // input: taken here, keys and clicks would miss the menu, and Enter the modal
  // form's default button. Leave them queued for that loop.
  const bool inputElsewhere = FormEvents::MenuLoopRunning() || ModalFormOpen();
  // Zero sets no filter, so input is taken too.
  const UINT which = inputElsewhere ? PM_QS_POSTMESSAGE | PM_QS_PAINT | PM_QS_SENDMESSAGE : 0;
  FormEvents::ComposePending();
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | which)) {
    // PM_REMOVE has taken the quit message off the queue; posted again, it still reaches the loop
    // further up and ends it.
    if (message.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

int Run() {
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    // While this is set, SurfaceChanged can skip posting a check, relying on the ComposePending
    // below.
    FormEvents::mainLoopDispatching = true;
    ::DispatchMessageW(&message);
    FormEvents::mainLoopDispatching = false;
    FormEvents::ComposePending();
  }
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
