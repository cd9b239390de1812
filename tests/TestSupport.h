#pragma once
// Helpers shared by the tests: the scripted seams of the platform, temporary
// folders, and reading back real GDI regions and surfaces.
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
  std::vector<int> keyQueries;               // every key asked for, in order
  platform::WindowHandle foreground{};
  std::deque<double> randoms;
  int ends = 0;

  // States for `keys`: held down now, or only pressed since the previous query.
  static constexpr std::int16_t kDown = static_cast<std::int16_t>(0x8000);
  static constexpr std::int16_t kPressedSince = 0x0001;
};

// A fresh folder under the temporary folder, removed with everything in it.
class TempFolder {
 public:
  explicit TempFolder(const std::wstring& nameHint = L"tovrel");
  ~TempFolder();
  const std::filesystem::path& Path() const { return path_; }
  std::wstring Text() const { return path_.wstring(); }

 private:
  std::filesystem::path path_;
};

std::string ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);

using PixelSet = std::set<std::pair<int, int>>;

// Every pixel (x, y) of a region, from its rectangle data.
PixelSet RegionPixels(platform::RegionHandle region);

// The window's current region as pixels (empty when it has none).
PixelSet WindowRegionPixels(platform::WindowHandle window);

// A pixel of a device context, and of a loaded picture, as 0x00BBGGRR.
platform::Color PixelAt(platform::DeviceContext dc, int x, int y);
platform::Color PixelAt(const platform::Picture& picture, int x, int y);

// Lets this thread's windows handle their messages, timers included, through the
// program's own event servicing (platform::App::DoEvents), for a while.
void PumpMessagesFor(std::chrono::milliseconds duration);

// The same until done() holds or timeout has passed. Returns done().
bool PumpMessagesUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

// Mouse buttons' window messages, for PostPress.
enum class Button { Left, Right, Middle };

// Posts a press and release of a mouse button at a client pixel of window, as the
// mouse makes them, without dispatching them: the next event servicing does.
void PostPress(platform::WindowHandle window, Button button, int x, int y);

// A press and release of a virtual key as the keyboard makes them: into the input
// queue of the thread whose window has the input.
void PressKey(int virtualKey);

// Live GDI objects of this process of one kind (OBJ_REGION, OBJ_BRUSH, …). Wine
// finds a GDI object by the 16-bit index of its handle alone, so every index is
// probed; on Windows, which also checks the handle's upper bits, this counts 0.
int LiveGdiObjects(unsigned long objectType);
int LiveRegionsAndBrushes();

}  // namespace testing_support
