#pragma once
// Helpers shared by the tests: the scripted seams of the platform, temporary
// folders and files, reading back real regions, window shapes and surfaces, and
// real input delivered to real windows. Only the platform's own types cross this
// header; tests/win32/TestSupport.cpp and tests/gtk/TestSupport.cpp give each
// helper the same meaning on their platform.
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/Handles.h"
#include "platform/Picture.h"

namespace testing_support {

// Thrown by the scripted end of the program, so a test sees where the program
// would have ended and nothing after that point runs.
struct ProgramEnded {};

// Scripts the platform's seams for the lifetime of the object: message boxes are
// recorded and answered, the end of the program throws ProgramEnded, key states
// and the foreground window come from the fields below, and random numbers from
// `randoms` (then from a fixed-seed sequence once it is empty).
class ScriptedPlatform {
 public:
  ScriptedPlatform();
  ~ScriptedPlatform();
  ScriptedPlatform(const ScriptedPlatform&) = delete;
  ScriptedPlatform& operator=(const ScriptedPlatform&) = delete;

  std::vector<std::wstring> messages;
  std::map<int, std::int16_t> keys;          // virtual key → state; absent keys are 0
  // Keys pressed and let go since they were last asked for: the next query of each
  // answers kPressedSince (with its state in `keys`) and, as the keyboard does,
  // forgets the press.
  std::set<int> pressedOnce;
  std::vector<int> keyQueries;               // every key asked for, in order
  platform::WindowHandle foreground{};
  std::deque<double> randoms;
  int ends = 0;

  // States for `keys`: held down now, or only pressed since the previous query.
  static constexpr std::int16_t kDown = static_cast<std::int16_t>(0x8000);
  static constexpr std::int16_t kPressedSince = 0x0001;
};

// Puts the C library under a German locale, whose decimal mark is a comma, for the
// lifetime of the object, as a German desktop does for the program (GTK takes the
// user's locale at start-up): de_DE.UTF-8 on Linux, German_Germany.1252 on Windows.
// The locale before is put back at the end.
class CommaDecimalLocale {
 public:
  CommaDecimalLocale();
  ~CommaDecimalLocale();
  CommaDecimalLocale(const CommaDecimalLocale&) = delete;
  CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;
  // Whether the C library now reads "1,5" as one and a half, as it must for the
  // test to mean anything.
  bool Active() const;

 private:
  std::string previous_;
};

// The name of that locale on this platform.
extern const char kCommaDecimalLocale[];

// --- Files -----------------------------------------------------------------------

// A fresh folder under the temporary folder, removed with everything in it, also
// when a test made parts of it read-only.
class TempFolder {
 public:
  explicit TempFolder(const std::wstring& nameHint = L"tovrel");
  ~TempFolder();
  const std::filesystem::path& Path() const { return path_; }
  // The folder as the program's own paths spell it.
  std::wstring Text() const;

 private:
  std::filesystem::path path_;
};

std::string ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);

// The settings file of the game as this test executable runs it (see
// platform::App::SettingsFolder). Its folder exists once this has returned.
std::filesystem::path GameSettingsFile();

// Makes a file or folder read-only for everybody, or writable for its owner again.
void MakeReadOnly(const std::filesystem::path& path);
void MakeWritable(const std::filesystem::path& path);

// Whether this process may write the file (or, when there is none, create a file in
// its folder) right now: as root, for one, read-only marks keep nobody out.
bool SystemLetsUsWrite(const std::filesystem::path& file);

// Holds a file open for reading, as another program would, until Release or the
// end of the object. `othersMayRead` false asks for the file for itself alone.
class HeldOpen {
 public:
  HeldOpen(const std::filesystem::path& file, bool othersMayRead);
  ~HeldOpen();
  HeldOpen(const HeldOpen&) = delete;
  HeldOpen& operator=(const HeldOpen&) = delete;
  void Release();

 private:
  std::intptr_t handle_;
};

// Whether a file held open for itself alone keeps other programs from reading and
// writing it: Windows' share modes do; Linux has none, any program may still open it.
extern const bool kHeldFilesShutOthersOut;

// Text as the settings file holds it without a byte-order mark, and back: the
// system's code page on Windows (932, the tests run in a Japanese locale), UTF-8 on
// Linux. A byte that is no character there reads as U+FFFD on Linux.
std::string NarrowText(const std::wstring& text);
std::wstring WideText(const std::string& bytes);

// Whether the narrow text above can hold Japanese: false on Windows outside a
// Japanese locale, where the tests do not mean what they say.
bool NarrowTextHoldsJapanese();

// --- Regions, shapes and pixels --------------------------------------------------

using PixelSet = std::set<std::pair<int, int>>;

// Every pixel (x, y) of a region.
PixelSet RegionPixels(platform::RegionHandle region);

// Whether the window has a shape of its own, and that shape as pixels (empty when
// it has none): on Windows its window region, on Linux the bounding shape of its X
// window.
bool WindowHasShape(platform::WindowHandle window);
PixelSet WindowRegionPixels(platform::WindowHandle window);

// A window's client area as the screen shows it right now, read back from the
// window system rather than from the program: on Windows from the screen's device
// context (under Wine that is the X server's image of the screen), on Linux the X
// server's image of the X window. Pixels as 0x00BBGGRR, row by row; empty when the
// window is not on the screen.
struct ShownImage {
  int width = 0, height = 0;
  std::vector<platform::Color> pixels;
  platform::Color At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  bool Holds(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};
ShownImage ShownOnScreen(platform::WindowHandle window);

// One pixel of the same, as 0x00BBGGRR; 0xFFFFFFFF outside the window.
platform::Color ShownPixel(platform::WindowHandle window, int x, int y);

// A pixel of a device context, and of a loaded picture, as 0x00BBGGRR.
platform::Color PixelAt(platform::DeviceContext dc, int x, int y);
platform::Color PixelAt(const platform::Picture& picture, int x, int y);

// Live regions and brushes of this process, as the platform keeps them. Wine finds
// a GDI object by the 16-bit index of its handle alone, so every index is probed;
// on Windows, which also checks the handle's upper bits, these count 0.
int LiveRegions();
int LiveBrushes();
int LiveRegionsAndBrushes();

// The private memory this process has taken so far, in bytes: committed private
// pages on Windows (summed over the address space, as Wine reports no PrivateUsage
// counter), the heap's blocks in use on Linux.
std::size_t PrivateMemoryBytes();

// Lets go of what the platform keeps for redraws to come, as it does itself when
// that grows too large: the Linux build's memo of regions, which rises and falls
// by a megabyte with play. The Windows build keeps nothing of the kind.
void ForgetPlatformCaches();

// --- Windows ---------------------------------------------------------------------

// A window's outer rectangle, and the primary screen's work area, in screen pixels.
struct ScreenRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};
ScreenRect WindowRect(platform::WindowHandle window);
ScreenRect WorkArea();

bool WindowVisible(platform::WindowHandle window);

// Gives a window the input, as the user does by clicking it.
void GiveInputTo(platform::WindowHandle window);

// A window's caption, and the size of its client area in pixels.
std::wstring WindowTitle(platform::WindowHandle window);
ScreenRect ClientArea(platform::WindowHandle window);  // left and top are 0

// The primary screen's size in pixels.
ScreenRect ScreenArea();

// Twips of a framed form's layout (the version box) as the screen pixels that the
// helpers here read: at the screen's dots per inch on Windows, at GDK's whole-number
// scale on Linux.
int DialogScreenPixels(double twips);

// The system's own number for a window (the HWND, the X window): unlike our handle
// of a GTK window, which names its object in memory, it is not handed out again to
// the next window.
std::uint64_t SystemWindowId(platform::WindowHandle window);

// Counts what a window asks of the window system while the object lives: repaints,
// and new shapes given to it. On Windows the window is subclassed for its WM_PAINT
// messages and the frame changes that a new window region makes; on Linux GTK's
// draw signal and the X server's ShapeNotify events are counted.
class WindowWorkCounter {
 public:
  struct Counts {
    int paints = 0;
    int shapeChanges = 0;
  };
  explicit WindowWorkCounter(platform::WindowHandle window);
  ~WindowWorkCounter();
  WindowWorkCounter(const WindowWorkCounter&) = delete;
  WindowWorkCounter& operator=(const WindowWorkCounter&) = delete;

  // What has arrived since the last Take; counting starts afresh.
  Counts Take();
  const Counts& SoFar() const { return counts_; }

  // Lets the work asked for so far arrive, by the order of events rather than by
  // waiting a while: the program's queued work runs, the window system answers
  // every request sent before, and those answers are handled; a repaint asked for
  // and not yet done is waited for (and counts as one if it never comes). Then Take.
  Counts Settle();

  Counts counts_;  // written by the platform's callbacks

 private:
  platform::WindowHandle window_;
  std::intptr_t hook_ = 0;  // the replaced window procedure, or GTK's signal id
};

// --- Events and input ------------------------------------------------------------

// Lets this thread's windows handle their events, timers included, through the
// program's own event servicing (platform::App::DoEvents), for a while.
void PumpMessagesFor(std::chrono::milliseconds duration);

// The same until done() holds or timeout has passed. Returns done().
bool PumpMessagesUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

// Handles the work queued so far (input, window events, the program's own idle
// work) through the program's event servicing, and nothing queued after. False when
// that did not finish within a few seconds.
bool HandleQueuedWork();

// Runs step(1), step(2), … every interval inside whatever event loop runs, a
// popup menu's or a modal form's included, until the object ends.
class LoopTimer {
 public:
  LoopTimer(std::chrono::milliseconds interval, std::function<void(int tick)> step);
  ~LoopTimer();
  LoopTimer(const LoopTimer&) = delete;
  LoopTimer& operator=(const LoopTimer&) = delete;
  void Stop();

 private:
  static void Fire(LoopTimer* timer);
  std::function<void(int)> step_;
  int tick_ = 0;
  std::uintptr_t id_ = 0;
  bool firing_ = false;
};

enum class Button { Left, Right, Middle };

// Posts a press and release of a mouse button at a client pixel of window, as the
// mouse makes them, without dispatching them: the next event servicing does.
void PostPress(platform::WindowHandle window, Button button, int x, int y);

// Moves the pointer to a pixel of the screen and presses and releases the left
// button there, as the mouse does: the window under the pointer gets them, a
// button of a native dialog included. The next event servicing sees them.
void ClickAt(int screenX, int screenY);

// Keys for PressKey beyond the arrows and the space bar of platform/User.h.
namespace Key {
constexpr int Return = 13;
constexpr int Escape = 27;
}  // namespace Key

// A press and release of a virtual key as the keyboard makes them: to the window
// that has the keyboard (an open popup menu's, while there is one). The next event
// servicing sees them.
void PressKey(int virtualKey);

// Presses a virtual key down, or lets it go, as the keyboard does: to the window
// that has the keyboard. The next event servicing sees it.
void KeyDown(int virtualKey);
void KeyUp(int virtualKey);

// Asks a window to close as the close button of its caption does, and lets the
// request be handled.
void RequestClose(platform::WindowHandle window);

// Whether a popup menu is open on the screen, and closing it as a click elsewhere
// does (it ends its loop with no item chosen).
bool PopupMenuShown();
void ClosePopupMenu();

// Whether a message box of this program is shown.
bool MessageBoxShown();

// Whether every event loop of the platform has ended and set its state back: no
// popup menu, modal form or dispatch of the main loop counted as running, and no
// exception of a handler kept for its way up.
bool EventLoopsAtRest();

// The entries of a native menu, as the platform built them.
struct MenuEntry {
  std::wstring caption;
  bool separator = false;
  int commandId = 0;
  platform::MenuHandle submenu{};
};
std::vector<MenuEntry> MenuEntries(platform::MenuHandle menu);

}  // namespace testing_support
