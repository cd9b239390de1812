#pragma once
// The real Tovrel.exe, copied into a folder of its own and started there, observed
// from outside its process: its windows, their regions and what the screen shows.
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

class GameProcess {
 public:
  // Copies Tovrel.exe (found beside the test executable) into folder, unless one is
  // there already, and starts it.
  explicit GameProcess(const std::filesystem::path& folder);
  ~GameProcess();  // ends the process if it still runs
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  // The visible game strip, once it has its shape; nullptr after the timeout.
  HWND WaitForStrip(std::chrono::milliseconds timeout = std::chrono::seconds(20));

  // Visible top-level windows of the process.
  std::vector<HWND> VisibleWindows() const;

  bool WaitForExit(std::chrono::milliseconds timeout, DWORD* exitCode = nullptr);
  bool Running() const;

  // A message box of the process (dialog class "#32770"), once one is shown.
  HWND WaitForMessageBox(std::chrono::milliseconds timeout);
  DWORD Id() const { return info_.dwProcessId; }

 private:
  PROCESS_INFORMATION info_{};
};

// The text of a window, and the texts of its child windows in order.
std::wstring WindowText(HWND window);
std::vector<std::wstring> ChildTexts(HWND window);

// The text of a message box, and its answer with OK.
std::wstring MessageBoxText(HWND box);
void AnswerMessageBox(HWND box);

// Runs a Unix program, given by its Unix path ("/usr/bin/xdotool"), which Wine
// starts when it is named by its path on drive Z:, and waits up to 10 s for it
// where Wine gives a handle to wait on. It may not (a script's, for one): a caller
// that needs the program's effect waits for the effect.
void RunUnixProgram(const std::wstring& program, const std::wstring& arguments);

// Real input through the X server: runs xdotool with the given arguments and waits
// for it ("mousemove 20 740 click 1", "key Left").
void Xdotool(const std::wstring& arguments);

// Saves a screenshot of the whole screen as <test executable's folder>/../screenshots/
// <name>.png, for the README.
void SaveScreenshot(const std::wstring& name);

// A pixel of the screen as 0x00BBGGRR.
COLORREF ScreenPixel(int x, int y);

// Lets the other process run for a while.
void Pause(std::chrono::milliseconds duration);

}  // namespace testing_support
