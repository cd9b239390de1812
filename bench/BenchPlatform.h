#pragma once
// What tovrel_bench needs of one windowing system beyond the platform interface: a
// bare window of the strip's size, the floor of a redraw drawn on it with the
// system's own calls, a plain timer and the system's plainest loop for it, and
// waiting for events. One file per system: bench/BenchWin32.cpp and
// bench/BenchGtk.cpp. The counts of live regions and brushes come from the support
// library that the tests share (tests/TestSupport.h).
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Handles.h"
#include "platform/Label.h"

namespace bench {

using Clock = std::chrono::steady_clock;

double MicrosecondsBetween(Clock::time_point from, Clock::time_point to);

constexpr int kStripWidth = 496;
constexpr int kStripHeight = 56;

// A shape of the catalogue placed on the strip, in pixels.
struct Placed {
  int shape;
  int x, y;
  bool operator==(const Placed&) const = default;
};

// A shown, borderless window of the strip's size and a surface of the same size
// that its repaint copies to the screen: all that a shaped strip needs of a
// window, with none of the forms toolkit. The floor draws on one; the bare timer
// ticks in another. It takes no input focus when shown. On Linux it is shown by its
// first DrawFloor, with the outline drawn, as the strip is shaped before its map.
class BareWindow {
 public:
  explicit BareWindow(int top);
  ~BareWindow();
  BareWindow(const BareWindow&) = delete;
  BareWindow& operator=(const BareWindow&) = delete;

  // Whether the window has the keyboard focus, as the system tells it: on Windows
  // whether it is the foreground window.
  bool HasFocus() const;

  // Gives the window a label of this design (its font, colour and box in pixels),
  // made once with the system's own font calls, for DrawFloor to draw.
  void UseLabel(const platform::LabelDesign& design, const platform::LabelBox& box);

  // The pixels of the window's outline, as the windowing system holds it (the X
  // server's bounding shape; the window region on Windows): 0 for no shape.
  int OutlinePixels() const;

  // A plain repeating timer of the window, with nothing added: onTimer runs every
  // intervalMs until StopTimer.
  void StartTimer(int intervalMs, std::function<void()> onTimer);
  void StopTimer();

  struct Native;
  Native& native() const { return *native_; }

 private:
  std::unique_ptr<Native> native_;
};

// The floor's steps, for the profile.
enum FloorStep { kFloorRegions, kFloorClipAndCopy, kFloorUnion, kFloorLabel, kFloorSetShape,
                 kFloorRepaint, kFloorStepCount };
extern const char* const kFloorStepNames[kFloorStepCount];
using FloorLaps = std::array<double, kFloorStepCount>;

// Adds the time since the previous lap (or since it was made) to a step's lap.
class FloorLapTimer {
 public:
  explicit FloorLapTimer(FloorLaps& laps) : laps_(laps), mark_(Clock::now()) {}
  void operator()(FloorStep step) {
    const Clock::time_point now = Clock::now();
    laps_[step] += MicrosecondsBetween(mark_, now);
    mark_ = now;
  }

 private:
  FloorLaps& laps_;
  Clock::time_point mark_;
};

// The least that a redraw of these shapes costs on this system: one region per
// shape from the catalogue, moved into place, serving as the clip of its picture's
// copy onto the window's surface and united into the outline, then the outline
// made the window's shape (drawn and input) and the repaint that asks for,
// serviced through platform::App::DoEvents as the game's redraw is. With a caption,
// the window's label (UseLabel) is drawn over the shapes with it, the system's plain
// way: a redraw after the score changed pays for its text. Adds each step's time
// to laps.
void DrawFloor(BareWindow& canvas, const std::vector<Placed>& shapes, FloorLaps& laps,
               const std::wstring* caption = nullptr);

// Runs the event loop of this thread for up to `length`, and stops earlier once
// keepGoing, asked after the events that woke the loop, says false. Where the
// system's wait needs a timeout to ask keepGoing, it wakes every wakeMs at the
// most; a system that can wait for the end itself wakes only for events.
void RunEvents(Clock::duration length, int wakeMs, const std::function<bool()>& keepGoing);

// Runs the system's plainest event loop for `length`, the one a program that only
// waits for its timer has: GetMessage and DispatchMessage on Windows, a GMainLoop
// on Linux. Nothing wakes it but its events and the end; on Linux a SIGTERM also
// ends it, as it ends a program that is asked to stop. True when it ran its length.
bool RunPlainLoop(Clock::duration length);

// The CPU time that this process has used, user and system, in seconds.
double ProcessCpuSeconds();

// Readies the system before anything else runs: the console's UTF-8 output on
// Windows, the X display on Linux. False, after one line on stderr, when there is
// no display to run on.
bool PrepareSystem(int* argc, char*** argv);

}  // namespace bench
