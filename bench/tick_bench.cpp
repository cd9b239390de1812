// tovrel_bench: what one game tick costs, next to the bare platform work that the
// tick's redraw needs, and next to a bare timer window.
//
// A real Form1 is shown and played for --ticks ticks (10000 unless told) by a
// seeded player that presses the arrow keys and the space bar; every tick is a real
// GameTick with real regions, real drawing, a real SetWindowRgn and the events it
// leaves behind (the repaint). Only the platform's scripted seams (keys, foreground
// window, message boxes, the end of the program, the random source) are replaced. A
// lost game starts a fresh Form1; a won level goes on with the next one.
//
// Most ticks change nothing that shows: the enemy row steps only every StepPeriod
// ticks. Ticks are split into changed ones (the shapes drawn or the score differ
// from the previous tick's) and unchanged ones. After every tick the floor is timed
// on a window of its own of the strip's size: for exactly the shapes that the tick
// drew, one region per shape made from the catalogue (ExtCreateRegion, OffsetRgn),
// used as the clip of its picture's copy (SelectClipRgn + BitBlt) and united into
// the outline (CombineRgn), then one SetWindowRgn and the repaint it asks for. The
// floor of a full board (35 shapes) is timed as well.
//
// --profile N then times the real drawing calls on the game window: DrawBoard of an
// unchanged board, and changed redraws (the shown board and the full board in
// turn) through the real DrawRGNShape and ApplyRGNCanvas, with user::SetWindowRgn
// timed on its own around a call made as ApplyRGNCanvas makes it.
//
// --rhythm S plays a shown, idle game on its real 50 ms timer for S seconds and
// counts its ticks. --bare-timer S shows a bare window of the strip's size whose
// 50 ms timer asks each tick for the foreground window and polls 18 keys, for S
// seconds: the least that any program polling the keyboard like the game costs,
// which bench/idle_cpu.sh measures from outside next to the idle game.
//
// The figures are printed; nothing here passes or fails on them.
//
// Build and run: see README.md ("Speed, rhythm and long play"). With
// TOVREL_BUILD_TESTS, ctest runs it once as tovrel_bench_smoke (--ticks 200).
//
// Under Wine every window call that asks wineserver or the X server something waits
// for another process; in a virtual machine each such wait also pays the wake-up of
// another processor, which swamps the calls themselves. For steadier figures that
// weigh the calls as a single machine would, start a fresh wineserver and keep it
// and the program on one processor:
//   /usr/lib/wine/wineserver -k; taskset -c 0 /usr/lib/wine/wine64 .../tovrel_bench.exe
#include "platform/win32/Native.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "game/Form1.h"
#include "game/Module1.h"
#include "platform/App.h"
#include "platform/Picture.h"
#include "platform/Script.h"
#include "platform/Text.h"
#include "platform/Gdi.h"
#include "platform/User.h"
#include "platform/win32/PictureNative.h"
#include "rgn/frm_RGN_Picture.h"
#include "rgn/mod_RGN_Data.h"
#include "rgn/mod_RGN_Proc.h"
#include "tests/TestSupport.h"

using Module1::EnemyRow;
using Module1::PlayerRow;
using Module1::ViewRow;
using testing_support::ProgramEnded;
using testing_support::ScriptedPlatform;
namespace vk = platform::user::VirtualKey;

namespace {

using Clock = std::chrono::steady_clock;

double MicrosecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::micro>(to - from).count();
}

struct Options {
  long ticks = 10000;
  unsigned seed = 20240607u;
  long profileRedraws = 0;
  long rhythmSeconds = 0;
  long bareTimerSeconds = 0;
};

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(argv[i], "--ticks") == 0 && hasValue) {
      options.ticks = std::max(1L, std::strtol(argv[++i], nullptr, 10));
    } else if (std::strcmp(argv[i], "--seed") == 0 && hasValue) {
      options.seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
    } else if (std::strcmp(argv[i], "--profile") == 0 && hasValue) {
      options.profileRedraws = std::max(0L, std::strtol(argv[++i], nullptr, 10));
    } else if (std::strcmp(argv[i], "--rhythm") == 0 && hasValue) {
      options.rhythmSeconds = std::max(1L, std::strtol(argv[++i], nullptr, 10));
    } else if (std::strcmp(argv[i], "--bare-timer") == 0 && hasValue) {
      options.bareTimerSeconds = std::max(1L, std::strtol(argv[++i], nullptr, 10));
    } else {
      std::fprintf(stderr, "usage: tovrel_bench [--ticks N] [--seed S] [--profile N] "
                           "[--rhythm S] [--bare-timer S]\n");
      std::exit(2);
    }
  }
  return options;
}

// --- Figures -------------------------------------------------------------------

struct Summary {
  double median = 0;
  double p99 = 0;
  double mean = 0;
  double max = 0;
};

double Percentile(std::vector<double> samples, double fraction) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  // The nearest rank: the smallest sample with at least `fraction` of all at or below it.
  const auto rank = static_cast<std::size_t>(std::ceil(fraction * samples.size()));
  return samples[std::clamp<std::size_t>(rank, 1, samples.size()) - 1];
}

Summary Summarise(const std::vector<double>& samples) {
  Summary summary;
  if (samples.empty()) return summary;
  summary.median = Percentile(samples, 0.5);
  summary.p99 = Percentile(samples, 0.99);
  double total = 0;
  for (double s : samples) total += s;
  summary.mean = total / samples.size();
  summary.max = *std::max_element(samples.begin(), samples.end());
  return summary;
}

// --- The player ------------------------------------------------------------------

// The hand that beats an enemy hand: rock beats scissors, scissors beat paper, paper
// beats rock.
int HandBeating(int hand) { return hand == 2 ? 1 : hand == 3 ? 2 : 3; }

int ArrowKeyFor(int hand) { return hand == 1 ? vk::Left : hand == 2 ? vk::Down : vk::Right; }

// Plays like a fair human: queues mostly the hands that beat the enemy hands in front
// (now and then a wrong one), fires after a few, and fires early when the enemy row
// comes close. Its choices come from its own seeded generator.
class Player {
 public:
  explicit Player(unsigned seed) : rng_(seed) { PickVolleySize(); }

  // The keys held down during the next tick.
  void ChooseKeys(const Form1& game, std::map<int, std::int16_t>& keys) {
    keys.clear();
    if (game.PlayMode != L"" || game.KeyCooldown != 0) return;  // the tick won't look

    std::vector<int> enemies;  // front first
    int front = Module1::kLastCell + 1;
    for (int i = 0; i <= Module1::kLastCell; ++i) {
      if (EnemyRow[i] > 0) {
        if (enemies.empty()) front = i;
        enemies.push_back(static_cast<int>(EnemyRow[i]));
      }
    }
    int queued = 0;
    for (int i = 1; i < front; ++i) {
      if (PlayerRow[i] >= 1 && PlayerRow[i] <= 3) ++queued;
    }

    const bool close = front <= queued + 3;
    if (queued > 0 && (queued >= volleySize_ || close || Chance(0.01))) {
      keys[vk::Space] = ScriptedPlatform::kDown;
      PickVolleySize();
      return;
    }
    if (queued < static_cast<int>(enemies.size()) && Chance(0.6)) {
      const int hand = Chance(0.85) ? HandBeating(enemies[queued]) : RandomHand();
      keys[ArrowKeyFor(hand)] = ScriptedPlatform::kDown;
    } else if (Chance(0.02)) {
      keys[vk::Up] = ScriptedPlatform::kDown;  // no hand, no cooldown
    }
  }

 private:
  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
  int RandomHand() { return std::uniform_int_distribution<int>(1, 3)(rng_); }
  void PickVolleySize() { volleySize_ = std::uniform_int_distribution<int>(1, 4)(rng_); }

  std::mt19937 rng_;
  int volleySize_ = 1;
};

// --- What a drawing shows ------------------------------------------------------------

struct Placed {
  int shape;
  int x, y;  // pixels
  bool operator==(const Placed&) const = default;
};

constexpr int kCellPixels = 16;
constexpr int kRowTop = 40;
constexpr int kStripWidth = 496;
constexpr int kStripHeight = 56;

void AddWidgets(std::vector<Placed>& shapes) {
  shapes.push_back({0, 0, 0});    // score panel
  shapes.push_back({1, 0, 16});   // rock button
  shapes.push_back({2, 16, 16});  // scissors button
  shapes.push_back({3, 32, 16});  // paper button
}

// A full board: all 31 cells showing hands, and the four widgets.
std::vector<Placed> FullBoard() {
  std::vector<Placed> shapes;
  for (int i = 0; i <= Module1::kLastCell; ++i) {
    shapes.push_back({1 + i % 6, i * kCellPixels, kRowTop});
  }
  AddWidgets(shapes);
  return shapes;
}

// What the last DrawBoard showed: every cell whose ViewRow code names a shape.
std::vector<Placed> ShownBoard() {
  std::vector<Placed> shapes;
  for (int i = 0; i <= Module1::kLastCell; ++i) {
    const float code = ViewRow[i];
    if (code > 0 && code < 8) {
      shapes.push_back({static_cast<int>(code), i * kCellPixels, kRowTop});
    }
  }
  AddWidgets(shapes);
  return shapes;
}

// What a player sees of the strip: its shapes and the score under them.
struct Sight {
  std::vector<Placed> shapes;
  std::int32_t score = 0;
  bool operator==(const Sight&) const = default;
};

Sight SightOf(const Form1& game) { return Sight{ShownBoard(), game.Score}; }

// --- A bare window ------------------------------------------------------------------

// A shown, borderless, topmost window of the strip's size and a memory surface of the
// same size that its repaint copies to the screen: all that a shaped strip needs of
// a window, with none of the forms toolkit. The floor draws on one; the bare timer
// ticks in another.
class BareWindow {
 public:
  explicit BareWindow(int top) {
    static const ATOM windowClass = RegisterClass();
    window_ = ::CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW,
                                reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(windowClass)),
                                L"tovrel_bench", WS_POPUP, 0, top, kStripWidth, kStripHeight,
                                nullptr, nullptr, ::GetModuleHandleW(nullptr), this);
    HDC screen = ::GetDC(window_);
    surface_ = ::CreateCompatibleDC(screen);
    bitmap_ = ::CreateCompatibleBitmap(screen, kStripWidth, kStripHeight);
    ::ReleaseDC(window_, screen);
    previousBitmap_ = ::SelectObject(surface_, bitmap_);
    ::ShowWindow(window_, SW_SHOWNOACTIVATE);
    ::UpdateWindow(window_);
  }
  ~BareWindow() {
    ::DestroyWindow(window_);
    ::SelectObject(surface_, previousBitmap_);
    ::DeleteObject(bitmap_);
    ::DeleteDC(surface_);
  }
  BareWindow(const BareWindow&) = delete;
  BareWindow& operator=(const BareWindow&) = delete;

  HWND window() const { return window_; }
  HDC surface() const { return surface_; }

  // Runs on every WM_TIMER of the window.
  std::function<void()> onTimer;

 private:
  static ATOM RegisterClass() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &BareWindow::Procedure;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = L"TovrelBenchBareWindow";
    return ::RegisterClassW(&windowClass);
  }

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<BareWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr && message == WM_PAINT) {
      PAINTSTRUCT paint;
      HDC dc = ::BeginPaint(window, &paint);
      ::BitBlt(dc, 0, 0, kStripWidth, kStripHeight, self->surface_, 0, 0, SRCCOPY);
      ::EndPaint(window, &paint);
      return 0;
    }
    if (self != nullptr && message == WM_TIMER && self->onTimer) {
      self->onTimer();
      return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
  }

  HWND window_ = nullptr;
  HDC surface_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previousBitmap_ = nullptr;
};

// --- The floor -------------------------------------------------------------------

struct Pictures {
  std::array<HDC, 9> dc{};
  std::array<SIZE, 9> size{};
  Pictures() {
    for (int i = 0; i < 9; ++i) {
      const platform::Picture& picture = frm_RGN_Picture::Instance().pPicture(i);
      dc[i] = picture.GetNative()->bitmap.dc();
      size[i] = SIZE{picture.WidthPixels(), picture.HeightPixels()};
    }
  }
};

HRGN ShapeRegion(const Placed& placed) {
  static const XFORM identity{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
  const auto& entry = mod_RGN_Data::ShapeTable[placed.shape];
  HRGN region = ::ExtCreateRegion(&identity, entry.rdh.dwSize + entry.rdh.nRgnSize,
                                  reinterpret_cast<const RGNDATA*>(&entry));
  ::OffsetRgn(region, placed.x, placed.y);
  return region;
}

// The floor's steps, for the profile.
enum FloorStep { kFloorRegions, kFloorClipAndCopy, kFloorUnion, kFloorSetWindowRgn,
                 kFloorRepaint, kFloorStepCount };
constexpr const char* kFloorStepNames[kFloorStepCount] = {
    "region creation", "clip + BitBlt", "union", "SetWindowRgn", "repaint (events)"};
using FloorLaps = std::array<double, kFloorStepCount>;

// The least that a redraw of these shapes costs on this platform: one region per
// shape, moved into place, serving as the clip of its picture's copy and united into
// the outline, then one SetWindowRgn and the repaint that it asks for. The window
// owns the outline afterwards. Adds each step's time to laps.
void DrawFloor(const BareWindow& canvas, const std::vector<Placed>& shapes,
               const Pictures& pictures, FloorLaps& laps) {
  Clock::time_point mark = Clock::now();
  auto lap = [&](FloorStep step) {
    const Clock::time_point now = Clock::now();
    laps[step] += MicrosecondsBetween(mark, now);
    mark = now;
  };
  HDC surface = canvas.surface();
  HRGN outline = nullptr;
  for (const Placed& placed : shapes) {
    HRGN region = ShapeRegion(placed);
    lap(kFloorRegions);
    ::SelectClipRgn(surface, region);
    ::BitBlt(surface, placed.x, placed.y, pictures.size[placed.shape].cx,
             pictures.size[placed.shape].cy, pictures.dc[placed.shape], 0, 0, SRCCOPY);
    lap(kFloorClipAndCopy);
    if (outline == nullptr) {
      outline = region;
    } else {
      ::CombineRgn(outline, outline, region, RGN_OR);
      ::DeleteObject(region);
    }
    lap(kFloorUnion);
  }
  ::SelectClipRgn(surface, nullptr);
  lap(kFloorClipAndCopy);
  if (!::SetWindowRgn(canvas.window(), outline, TRUE)) ::DeleteObject(outline);
  lap(kFloorSetWindowRgn);
  platform::App::DoEvents();
  lap(kFloorRepaint);
}

double TimeFloor(const BareWindow& canvas, const std::vector<Placed>& shapes,
                 const Pictures& pictures) {
  FloorLaps laps{};
  DrawFloor(canvas, shapes, pictures, laps);
  double total = 0;
  for (double t : laps) total += t;
  return total;
}

// --- The game ------------------------------------------------------------------------

std::filesystem::path SettingsFile() {
  return std::filesystem::path(platform::App::Path()) / (platform::App::EXEName() + L".ini");
}

// Lets the messages that a sample left behind run outside the timed part, so that
// no sample pays for another.
void Settle() { platform::App::DoEvents(); }

double TimeSettle() {
  const Clock::time_point start = Clock::now();
  Settle();
  return MicrosecondsBetween(start, Clock::now());
}

struct Session {
  ScriptedPlatform script;
  std::unique_ptr<Form1> game;
  long gamesStarted = 0;
  long gamesLost = 0;
  long levelsWon = 0;
  long highestLevel = 0;

  void NewGame() {
    game.reset();
    game = std::make_unique<Form1>();
    game->Load();
    // Ticks are driven from here; the real timer must not tick in between.
    game->Timer1.SetEnabled(false);
    game->Show();
    script.foreground = game->hwnd();
    game->PlayMode = L"";  // as if the space bar had started it
    ++gamesStarted;
    highestLevel = std::max<long>(highestLevel, game->Level);
    Settle();
  }

  // How many times the last tick drew the board: once, twice when it queued a hand
  // (the insertion draws, then the tick), three times when it won a level (the tick,
  // the level change, the new level's set-up).
  int drawings = 1;
  bool ended = false;  // the last tick lost the game

  // One tick, timed without the events it leaves. A lost game ends inside the tick;
  // the next game starts after the clock has stopped.
  double Tick() {
    const std::int32_t levelBefore = game->Level;
    drawings = 1;
    if (game->PlayMode == L"add" && EnemyRow[1] == 0 && ViewRow[0] == 0) ++drawings;
    ended = false;
    const Clock::time_point start = Clock::now();
    try {
      game->GameTick();
    } catch (const ProgramEnded&) {
      ended = true;
    }
    const Clock::time_point stop = Clock::now();
    if (ended) {
      ++gamesLost;
      NewGame();
    } else {
      levelsWon += game->Level - levelBefore;
      if (game->Level != levelBefore) drawings += 2;
      highestLevel = std::max<long>(highestLevel, game->Level);
    }
    script.keyQueries.clear();
    script.messages.clear();
    return MicrosecondsBetween(start, stop);
  }
};

// --- The run ------------------------------------------------------------------------

struct Samples {
  std::vector<double> changed, unchanged;  // ticks with the events they leave
  std::vector<double> changedOnce;         // changed ticks that drew the board once
  std::vector<double> shownFloor;          // the floor of each changed tick's shapes
  std::vector<double> shownFloorOnce;      // the same for the ticks that drew once
  std::vector<double> fullFloor;           // the floor of a full board
  std::vector<double> eventsLeft;          // what each tick left for the event loop
  std::vector<double> changedShapes;       // shapes drawn by each changed tick
  int regionsAtStart = 0, brushesAtStart = 0, regionsAtEnd = 0, brushesAtEnd = 0;
};

// One tick and the events it leaves, timed together, then the floor of the shapes
// it drew and the floor of a full board, in turns, each on the floor's own window.
void SampleOneTick(long n, Session& session, Player& player, const BareWindow& floorWindow,
                   const Pictures& pictures, const std::vector<Placed>& fullBoard,
                   Sight& lastSight, Samples& samples) {
  player.ChooseKeys(*session.game, session.script.keys);
  const double tick = session.Tick();
  session.script.keys.clear();
  const double eventsLeft = TimeSettle();
  samples.eventsLeft.push_back(eventsLeft);

  // A lost game showed its last board and then a new game's; the rows are the new
  // game's by now, so a loss counts as changed.
  const Sight sight = SightOf(*session.game);
  const bool changed = session.ended || session.drawings > 1 || sight != lastSight;
  lastSight = sight;
  if (!changed) {
    samples.unchanged.push_back(tick + eventsLeft);
  } else {
    samples.changed.push_back(tick + eventsLeft);
    samples.changedShapes.push_back(static_cast<double>(sight.shapes.size()));
    if (session.drawings == 1 && !session.ended) samples.changedOnce.push_back(tick + eventsLeft);
  }

  for (int turn = 0; turn < 2; ++turn) {
    if ((n + turn) % 2 == 0) {
      samples.fullFloor.push_back(TimeFloor(floorWindow, fullBoard, pictures));
    } else if (changed) {
      const double floor = TimeFloor(floorWindow, sight.shapes, pictures);
      samples.shownFloor.push_back(floor);
      if (session.drawings == 1 && !session.ended) samples.shownFloorOnce.push_back(floor);
    }
    Settle();
  }
}

void SeedRandomSource(unsigned seed) {
  std::mt19937 randomSource(seed);
  platform::script::SetRandomSource([randomSource]() mutable {
    return std::uniform_real_distribution<double>(0.0, 1.0)(randomSource);
  });
}

Samples PlayTicks(const Options& options, Session& session, Player& player,
                  const BareWindow& floorWindow, const Pictures& pictures) {
  const std::vector<Placed> fullBoard = FullBoard();
  Samples samples;
  Settle();
  samples.regionsAtStart = testing_support::LiveRegions();
  samples.brushesAtStart = testing_support::LiveBrushes();
  Sight lastSight = SightOf(*session.game);
  for (long n = 0; n < options.ticks; ++n) {
    SampleOneTick(n, session, player, floorWindow, pictures, fullBoard, lastSight, samples);
  }
  Settle();
  samples.regionsAtEnd = testing_support::LiveRegions();
  samples.brushesAtEnd = testing_support::LiveBrushes();
  return samples;
}

// --- Printing -----------------------------------------------------------------------

void PrintSummary(const char* what, const std::vector<double>& samples) {
  const Summary s = Summarise(samples);
  std::printf("%-28s %6zu  median %8.1f µs  p99 %8.1f µs  mean %8.1f µs\n", what,
              samples.size(), s.median, s.p99, s.mean);
}

double Ratio(double a, double b) { return b > 0 ? a / b : 0.0; }

void PrintTickFigures(const Options& options, const Session& session, const Samples& samples) {
  std::printf("tovrel_bench: %ld ticks, seed %u (each tick timed with the events it leaves)\n",
              options.ticks, options.seed);
  PrintSummary("changed ticks:", samples.changed);
  PrintSummary("  drawing the board once:", samples.changedOnce);
  PrintSummary("unchanged ticks:", samples.unchanged);
  PrintSummary("floor, the shapes shown:", samples.shownFloor);
  PrintSummary("  for the ticks drawing once:", samples.shownFloorOnce);
  PrintSummary("floor, full board (35):", samples.fullFloor);
  PrintSummary("events left after a tick:", samples.eventsLeft);
  const Summary changedShapes = Summarise(samples.changedShapes);
  std::printf("%-50s %10.1f (median %.0f)\n", "shapes shown by a changed tick, mean:",
              changedShapes.mean, changedShapes.median);

  const Summary changed = Summarise(samples.changed);
  const Summary once = Summarise(samples.changedOnce);
  const Summary shown = Summarise(samples.shownFloor);
  const Summary shownOnce = Summarise(samples.shownFloorOnce);
  const Summary full = Summarise(samples.fullFloor);
  std::printf("%-50s %10.2f\n", "ratio changed tick / floor of its shapes (median):",
              Ratio(changed.median, shown.median));
  std::printf("%-50s %10.2f\n", "  the same for ticks drawing once:",
              Ratio(once.median, shownOnce.median));
  std::printf("%-50s %10.2f\n", "ratio changed tick / full-board floor (median):",
              Ratio(changed.median, full.median));

  std::printf("%-50s %10d after start-up, %d at the end\n", "live regions:",
              samples.regionsAtStart, samples.regionsAtEnd);
  std::printf("%-50s %10d after start-up, %d at the end\n", "live brushes:",
              samples.brushesAtStart, samples.brushesAtEnd);
  std::printf("%-50s %10ld (%ld lost)\n", "games played:", session.gamesStarted,
              session.gamesLost);
  std::printf("%-50s %10ld (highest level reached %ld)\n", "levels won:", session.levelsWon,
              session.highestLevel);
  std::vector<double> every = samples.changed;
  every.insert(every.end(), samples.unchanged.begin(), samples.unchanged.end());
  const Summary all = Summarise(every);
  const bool objectsKept = samples.regionsAtEnd <= samples.regionsAtStart &&
                           samples.brushesAtEnd <= samples.brushesAtStart;
  std::printf("goals: changed tick within 1.3 x floor of its shapes (median): %s; "
              "p99 of any tick under 5 ms: %s; no object left over: %s\n",
              changed.median <= 1.3 * shown.median ? "met" : "not met",
              all.p99 < 5000 ? "met" : "not met",
              objectsKept ? "met" : "not met");
}

// --- The real drawing, call by call --------------------------------------------------

// The real DrawRGNShape for each shape, placed where DrawBoard places its cells and
// widgets. Returns the time taken.
double DrawShapes(Form1& game, const std::vector<Placed>& shapes) {
  using namespace mod_RGN_Proc;
  const Clock::time_point start = Clock::now();
  for (const Placed& placed : shapes) {
    const bool cell = placed.y == kRowTop;
    double x = PixelToTwipX(placed.x) + (cell ? game.OriginX : 0);
    double y = PixelToTwipY(placed.y) + game.OriginY;
    DrawRGNShape(placed.shape, game, x, y);
  }
  return MicrosecondsBetween(start, Clock::now());
}

template <typename Work>
double Time(Work work) {
  const Clock::time_point start = Clock::now();
  work();
  return MicrosecondsBetween(start, Clock::now());
}

// The calls of a redraw's last part, timed one by one: user::SetWindowRgn called as
// ApplyRGNCanvas calls it, then the events that ApplyRGNCanvas dispatches.
void TimeApplySplit(Form1& game, double& setWindowRgn, double& events) {
  namespace user = platform::user;
  setWindowRgn += Time([&game] {
    const auto region = platform::HandleFrom<platform::RegionHandle>(
        platform::ValInteger(platform::TextBefore(game.Tag, L',')));
    if (!user::SetWindowRgn(game.hwnd(), region, true) && region != platform::RegionHandle{}) {
      platform::gdi::DeleteObject(region);
    }
    game.Tag = L"0," + std::wstring(platform::TextAfter(game.Tag, L','));
  });
  events += Time([] { platform::App::DoEvents(); });
}

void PrintProfileLine(const char* what, double total, long count) {
  std::printf("  %-48s %8.1f µs\n", what, count > 0 ? total / count : 0.0);
}

// Where the time of the real drawing goes, on the game window after the run.
void ProfileRealDrawing(long redraws, Form1& game, const BareWindow& floorWindow,
                        const Pictures& pictures) {
  const std::vector<Placed> shown = ShownBoard();
  const std::vector<Placed> full = FullBoard();

  double unchangedDrawBoard = 0;
  for (long n = 0; n < redraws; ++n) {
    unchangedDrawBoard += Time([&game] { game.DrawBoard(); }) + TimeSettle();
  }

  // Changed redraws: the shown board and the full board in turn, so that every
  // redraw gives the window another shape and another frame.
  double shapes = 0, apply = 0, splitShapes = 0, setWindowRgn = 0, events = 0;
  for (long n = 0; n < 2 * redraws; ++n) {
    const std::vector<Placed>& board = n % 2 == 0 ? full : shown;
    if (n % 4 < 2) {
      shapes += DrawShapes(game, board);
      apply += Time([&game] { mod_RGN_Proc::ApplyRGNCanvas(game); });
    } else {
      splitShapes += DrawShapes(game, board);
      TimeApplySplit(game, setWindowRgn, events);
    }
    Settle();
  }
  game.DrawBoard();
  Settle();

  std::printf("the real drawing on the game window, mean over %ld redraws each:\n", redraws);
  PrintProfileLine("DrawBoard of an unchanged board, with its events:", unchangedDrawBoard,
                   redraws);
  std::printf("  changed redraws (%zu and %zu shapes in turn):\n", shown.size(), full.size());
  PrintProfileLine("  DrawRGNShape, all shapes:", shapes + splitShapes, 2 * redraws);
  PrintProfileLine("  ApplyRGNCanvas:", apply, redraws);
  PrintProfileLine("    of which user::SetWindowRgn:", setWindowRgn, redraws);
  PrintProfileLine("    of which its events (compose, repaint):", events, redraws);

  FloorLaps floorLaps{};
  for (long n = 0; n < redraws; ++n) {
    DrawFloor(floorWindow, n % 2 == 0 ? full : shown, pictures, floorLaps);
    Settle();
  }
  std::printf("the floor's steps, mean over %ld redraws (%zu and %zu shapes in turn):\n",
              redraws, full.size(), shown.size());
  for (int step = 0; step < kFloorStepCount; ++step) {
    PrintProfileLine(kFloorStepNames[step], floorLaps[step], redraws);
  }
}

// --- Rhythm ---------------------------------------------------------------------------

// The game's own rhythm: a shown, idle game driven by its real 50 ms timer and the
// event loop for the given time. Idle ticks each advance SpeedCounter by one, which
// counts them.
void RunRhythm(long seconds) {
  ScriptedPlatform script;
  Form1 game;
  game.Load();
  game.Show();
  platform::script::SetForegroundWindow([&game] { return game.hwnd(); });
  game.PlayMode = L"";
  long ticks = 0;
  std::int32_t lastSpeedCounter = game.SpeedCounter;
  const auto start = Clock::now();
  const auto end = start + std::chrono::seconds(seconds);
  while (Clock::now() < end && game.PlayMode == L"") {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
    if (game.SpeedCounter != lastSpeedCounter) {
      ++ticks;
      lastSpeedCounter = game.SpeedCounter;
    }
  }
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  const double expected = elapsed * 20;
  std::printf("rhythm: %ld ticks in %.1f s (%.0f at exactly 50 ms): %.1f %% of it, "
              "mean period %.1f ms\n",
              ticks, elapsed, expected, 100.0 * ticks / expected, 1000.0 * elapsed / ticks);
}

// --- The bare timer ----------------------------------------------------------------

double ProcessCpuSeconds() {
  FILETIME created, exited, kernel, user;
  ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
  auto seconds = [](const FILETIME& t) {
    return (static_cast<double>(t.dwHighDateTime) * 4294967296.0 + t.dwLowDateTime) / 1e7;
  };
  return seconds(kernel) + seconds(user);
}

// A window of the strip's size with a plain 50 ms timer; each tick asks for the
// foreground window and polls 18 keys, as an idle game tick reading the keyboard
// does at most, and draws nothing. Runs for the given time, then prints how many
// ticks it ran and the CPU time this process counted (wineserver's is not in it).
void RunBareTimer(long seconds) {
  static constexpr std::array<int, 5> kKeys = {vk::Space, vk::Left, vk::Up, vk::Right, vk::Down};
  BareWindow window(0);
  long ticks = 0;
  volatile std::int32_t sink = 0;
  window.onTimer = [&] {
    ++ticks;
    sink = sink + static_cast<std::int32_t>(::GetForegroundWindow() == window.window());
    for (int poll = 0; poll < 18; ++poll) {
      sink = sink + ::GetAsyncKeyState(kKeys[poll % kKeys.size()]);
    }
  };
  ::SetTimer(window.window(), 1, 50, nullptr);
  const double cpuAtStart = ProcessCpuSeconds();
  const auto start = Clock::now();
  const auto end = start + std::chrono::seconds(seconds);
  MSG message;
  while (Clock::now() < end) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
  }
  ::KillTimer(window.window(), 1);
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("bare timer: %ld ticks in %.1f s, this process's CPU %.3f s\n", ticks, elapsed,
              ProcessCpuSeconds() - cpuAtStart);
}

// --- The ticks against the floor --------------------------------------------------------

void RunTicks(const Options& options) {
  std::error_code ignored;
  std::filesystem::remove(SettingsFile(), ignored);
  {
    Session session;
    SeedRandomSource(options.seed);
    Player player(options.seed ^ 0x5eedu);
    session.NewGame();
    const Pictures pictures;
    {
      const BareWindow floorWindow(0);
      const Samples samples = PlayTicks(options, session, player, floorWindow, pictures);
      PrintTickFigures(options, session, samples);
      if (options.profileRedraws > 0) {
        ProfileRealDrawing(options.profileRedraws, *session.game, floorWindow, pictures);
      }
    }
    session.game.reset();
  }
  std::filesystem::remove(SettingsFile(), ignored);
}

}  // namespace

int main(int argc, char** argv) {
  ::SetConsoleOutputCP(CP_UTF8);
  const Options options = ParseOptions(argc, argv);
  if (options.bareTimerSeconds > 0) {
    RunBareTimer(options.bareTimerSeconds);
  } else if (options.rhythmSeconds > 0) {
    RunRhythm(options.rhythmSeconds);
  } else {
    RunTicks(options);
  }
  std::fflush(stdout);
  return 0;
}
