/*
 * Starts the game as a separate process and lets a test watch and steer it from outside. The
 * constructor fills the process record that the other methods read: windows are found by its
 * process id, and the process's end by waiting on its handle. The waits for windows poll against a
 * deadline and sleep through Pause, which also dispatches the calling thread's own messages. Input
 * and screenshots go another way, through Unix programs that Wine starts from drive Z:.
 */
#include "tests/win32/GameProcess.h"

#include "platform/win32/Native.h"

#include <thread>

#include "platform/win32/Executable.h"
#include "tests/TestSupport.h"

namespace testing_support {

GameProcess::GameProcess(const std::filesystem::path& folder) {
  const std::filesystem::path built = std::filesystem::path(platform::App::Path()) / L"Tovrel.exe";
  const std::filesystem::path copy = folder / L"Tovrel.exe";
  // A second copy started from the same folder runs the executable already there.
  if (!std::filesystem::exists(copy)) std::filesystem::copy_file(built, copy);
  // CreateProcessW may write into the command line, so it needs a buffer of its own; the quotes
  // keep a folder name with spaces in one argument.
  std::wstring commandLine = L"\"" + copy.wstring() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  ::CreateProcessW(copy.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                   folder.c_str(), &startup, &info_);
}

GameProcess::~GameProcess() {
  // The record starts zeroed, so a process that never started leaves nothing to end or close.
  if (info_.hProcess == nullptr) return;
  // A wait of 0 ms only asks whether the process still runs. TerminateProcess returns before the
  // process is gone, hence the second wait, of at most 5 s.
  if (::WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
    ::TerminateProcess(info_.hProcess, 1);
    ::WaitForSingleObject(info_.hProcess, 5000);
  }
  ::CloseHandle(info_.hThread);
  ::CloseHandle(info_.hProcess);
}

std::vector<HWND> GameProcess::VisibleWindows() const {
  // The callback captures nothing, as a plain function pointer requires, so the process id and the
  // list travel through its context argument.
  struct Search {
    DWORD process;
    std::vector<HWND> found;
  } search{info_.dwProcessId, {}};
  ::EnumWindows(
      [](HWND window, LPARAM context) -> BOOL {
        auto* s = reinterpret_cast<Search*>(context);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        if (owner == s->process && ::IsWindowVisible(window)) s->found.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND GameProcess::WaitForStrip(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    for (HWND window : VisibleWindows()) {
      wchar_t className[64] = {};
      ::GetClassNameW(window, className, 64);
      // The set is empty for a window without a region, so a form that has not yet been given its
      // shape is passed over and looked at again in the next round.
      if (std::wstring(className) == L"TovrelForm" && !WindowRegionPixels(
              platform::win32::ToHandle<platform::WindowHandle>(window)).empty()) {
        Pause(std::chrono::milliseconds(300));  // let it paint
        return window;
      }
    }
    Pause(std::chrono::milliseconds(50));
  }
  return nullptr;
}

bool GameProcess::WaitForExit(std::chrono::milliseconds timeout, DWORD* exitCode) {
  // After a timeout exitCode is left untouched.
  if (::WaitForSingleObject(info_.hProcess, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) {
    return false;
  }
  if (exitCode != nullptr) ::GetExitCodeProcess(info_.hProcess, exitCode);
  return true;
}

bool GameProcess::Running() const {
  return ::WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT;
}

HWND GameProcess::WaitForMessageBox(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // Unlike WaitForStrip, this gives up as soon as the process has ended.
  while (std::chrono::steady_clock::now() < deadline && Running()) {
    for (HWND window : VisibleWindows()) {
      wchar_t className[16] = {};
      ::GetClassNameW(window, className, 16);
      if (std::wstring(className) == L"#32770") {
        Pause(std::chrono::milliseconds(100));
        return window;
      }
    }
    Pause(std::chrono::milliseconds(50));
  }
  return nullptr;
}

std::wstring MessageBoxText(HWND box) {
  HWND text = ::GetDlgItem(box, 0xFFFF);  // the message's static control
  return text != nullptr ? WindowText(text) : L"";
}

// Posts the command that a click on OK would send, and returns before the box has handled it.
void AnswerMessageBox(HWND box) { ::PostMessageW(box, WM_COMMAND, IDOK, 0); }

void RunUnixProgram(const std::wstring& program, const std::wstring& arguments) {
  std::wstring commandLine = L"Z:" + program;
  for (wchar_t& c : commandLine) {
    if (c == L'/') c = L'\\';
  }
  commandLine += L" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                       &startup, &info)) {
    ::WaitForSingleObject(info.hProcess, 10000);
    ::CloseHandle(info.hThread);
    ::CloseHandle(info.hProcess);
  }
}

void Xdotool(const std::wstring& arguments) { RunUnixProgram(L"/usr/bin/xdotool", arguments); }

void SaveScreenshot(const std::wstring& name) {
  std::filesystem::path folder = std::filesystem::path(platform::App::Path()).parent_path() /
                                 L"screenshots";
  std::filesystem::create_directories(folder);
  std::wstring target = (folder / (name + L".png")).wstring();
  // The Unix program needs a Unix path: "Z:\a\b.png" loses its first two characters here and
  // becomes "/a/b.png" below.
  if (target.size() > 2 && target[1] == L':') target = target.substr(2);  // drive Z: is /
  for (wchar_t& c : target) {
    if (c == L'\\') c = L'/';
  }
  RunUnixProgram(L"/usr/bin/import", L"-window root " + target);
}

std::wstring WindowText(HWND window) {
  wchar_t text[512] = {};
  ::GetWindowTextW(window, text, 512);
  return text;
}

std::vector<std::wstring> ChildTexts(HWND window) {
  std::vector<std::wstring> texts;
  ::EnumChildWindows(
      window,
      [](HWND child, LPARAM context) -> BOOL {
        // EnumChildWindows also visits the children of children, so nested texts are in the list.
        reinterpret_cast<std::vector<std::wstring>*>(context)->push_back(WindowText(child));
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&texts));
  return texts;
}

COLORREF ScreenPixel(int x, int y) {
  HDC screen = ::GetDC(nullptr);
  const COLORREF colour = ::GetPixel(screen, x, y);
  ::ReleaseDC(nullptr, screen);
  return colour;
}

void Pause(std::chrono::milliseconds duration) {
  const auto until = std::chrono::steady_clock::now() + duration;
  // Dispatching keeps this thread's windows answering during the wait. The time is checked between
  // sleeps of 10 ms, so a pause can run slightly over.
  while (std::chrono::steady_clock::now() < until) {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace testing_support
