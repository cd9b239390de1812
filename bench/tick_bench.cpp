// tovrel_bench: what one game tick costs, next to the bare platform work that any
// redraw of the strip needs.
//
// A real Form1 is shown and played for --ticks ticks (10000 unless told) by a
// seeded player that presses the arrow keys and the space bar; every tick is a real
// GameTick with real regions, real drawing and a real SetWindowRgn. Only the
// platform's scripted seams (keys, foreground window, message boxes, the end of the
// program, the random source) are replaced. A lost game starts a fresh Form1; a won
// level goes on with the next one, as the game itself does.
//
// Interleaved with the ticks, the floor is timed on the same window and surface:
// the regions of 35 shapes made (ExtCreateRegion of the catalogue entry, OffsetRgn)
// and united (CombineRgn RGN_OR), each used as the clip of one picture copy
// (SelectClipRgn + BitBlt onto the strip's surface), and one SetWindowRgn. A second
// floor does the same for exactly the shapes that the tick's last drawing showed.
//
// --profile N adds N redraws of the board after the run, each done with the same
// calls as DrawBoard but timed call by call, and prints where a redraw's time goes.
//
// The figures are printed; nothing here passes or fails on them.
//
// Build and run (Release, Wine on a virtual display; each command on one line):
//   cd /work/main
//   cmake -S . -B /tmp/h6build -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
//         -DCMAKE_BUILD_TYPE=Release -DTOVREL_BUILD_TESTS=ON
//   cmake --build /tmp/h6build -j8 --target tovrel_bench
//   Xvfb :96 -screen 0 1024x768x24 &
//   export DISPLAY=:96 WINEPREFIX=/tmp/h6prefix WINEDEBUG=-all
//          WINEDLLOVERRIDES="mscoree,mshtml=" LANG=ja_JP.UTF-8
//   /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1     (once per prefix)
//   /usr/lib/wine/wine64 /tmp/h6build/bin/tovrel_bench.exe [--ticks N] [--seed S]
//         [--profile N]
// With TOVREL_BUILD_TESTS, ctest runs it once as tovrel_bench_smoke (--ticks 200).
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
#include "rgn/mod_RGN_Steps.h"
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
    } else {
      std::fprintf(stderr,
                   "usage: tovrel_bench [--ticks N] [--seed S] [--profile N] [--rhythm S]\n");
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

// --- The floor -------------------------------------------------------------------

struct Placed {
  int shape;
  int x, y;  // pixels
};

constexpr int kCellPixels = 16;
constexpr int kRowTop = 40;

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

HRGN ShapeRegion(const Placed& placed) {
  static const XFORM identity{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
  const auto& entry = mod_RGN_Data::ShapeTable[placed.shape];
  HRGN region = ::ExtCreateRegion(&identity, entry.rdh.dwSize + entry.rdh.nRgnSize,
                                  reinterpret_cast<const RGNDATA*>(&entry));
  ::OffsetRgn(region, placed.x, placed.y);
  return region;
}

// The least that a redraw of these shapes costs on this platform: one region per
// shape, moved into place, serving as the clip of its picture's copy and united into
// the outline, then one SetWindowRgn. The window owns the outline afterwards.
void DrawFloor(HWND window, HDC surface, const std::vector<Placed>& shapes,
               const std::array<HDC, 9>& pictures, const std::array<SIZE, 9>& sizes) {
  HRGN outline = nullptr;
  for (const Placed& placed : shapes) {
    HRGN region = ShapeRegion(placed);
    ::SelectClipRgn(surface, region);
    ::BitBlt(surface, placed.x, placed.y, sizes[placed.shape].cx, sizes[placed.shape].cy,
             pictures[placed.shape], 0, 0, SRCCOPY);
    if (outline == nullptr) {
      outline = region;
    } else {
      ::CombineRgn(outline, outline, region, RGN_OR);
      ::DeleteObject(region);
    }
  }
  ::SelectClipRgn(surface, nullptr);
  if (!::SetWindowRgn(window, outline, TRUE)) ::DeleteObject(outline);
}

// The floor again, timed call by call: region creation (ExtCreateRegion, OffsetRgn),
// clip and copy (SelectClipRgn, BitBlt), union (CombineRgn, DeleteObject), and
// SetWindowRgn.
void ProfileFloor(HWND window, HDC surface, const std::vector<Placed>& shapes,
                  const std::array<HDC, 9>& pictures, const std::array<SIZE, 9>& sizes,
                  std::array<double, 4>& total) {
  Clock::time_point mark = Clock::now();
  auto lap = [&](int step) {
    const Clock::time_point now = Clock::now();
    total[step] += MicrosecondsBetween(mark, now);
    mark = now;
  };
  HRGN outline = nullptr;
  for (const Placed& placed : shapes) {
    HRGN region = ShapeRegion(placed);
    lap(0);
    ::SelectClipRgn(surface, region);
    ::BitBlt(surface, placed.x, placed.y, sizes[placed.shape].cx, sizes[placed.shape].cy,
             pictures[placed.shape], 0, 0, SRCCOPY);
    lap(1);
    if (outline == nullptr) {
      outline = region;
    } else {
      ::CombineRgn(outline, outline, region, RGN_OR);
      ::DeleteObject(region);
    }
    lap(2);
  }
  ::SelectClipRgn(surface, nullptr);
  lap(1);
  if (!::SetWindowRgn(window, outline, TRUE)) ::DeleteObject(outline);
  lap(3);
}

// --- Where a redraw's time goes ---------------------------------------------------

enum Step {
  kConversions,    // snapping x, y to whole pixels
  kTagText,        // reading and writing the canvas's Tag
  kRegionCreate,   // ExtCreateRegion + OffsetRgn of the outline part
  kUnion,          // CombineRgn + DeleteObject of the previous outline
  kCls,            // clearing the surface before the first shape
  kClipRegion,     // the clip: ExtCreateRegion, OffsetRgn, SelectClipRgn on and off, DeleteObject
  kBitBlt,         // PaintPicture's copy onto the surface
  kInvalidate,     // PaintPicture's InvalidateRect after the copy
  kSetWindowRgn,
  kDoEvents,       // the pending messages: the repaint of the strip
  kScoreText,      // Label1's six digits
  kStepCount
};

constexpr const char* kStepNames[kStepCount] = {
    "snap to pixels", "Tag text", "region creation", "union",      "Cls",      "clip region",
    "BitBlt",         "InvalidateRect", "SetWindowRgn", "DoEvents (repaint)", "score text",
};

// DrawBoard's calls in DrawBoard's order, each timed on its own, on the real game
// window: the board that the last tick left, drawn once more.
class ProfiledRedraw {
 public:
  void Run(Form1& game, std::array<double, kStepCount>& total) {
    game_ = &game;
    Clock::time_point mark = Clock::now();
    auto lap = [&](Step step) {
      const Clock::time_point now = Clock::now();
      total[step] += MicrosecondsBetween(mark, now);
      mark = now;
    };
    using namespace mod_RGN_Proc;
    namespace gdi = platform::gdi;
    namespace user = platform::user;
    for (int i = 0; i <= Module1::kLastCell; ++i) {
      const float code = ViewRow[i];
      if (code > 0 && code < 8) {
        Shape(code, game_->OriginX + i * PixelToTwipX(kCellPixels),
              PixelToTwipY(kRowTop) + game_->OriginY, lap);
      }
    }
    Shape(0, PixelToTwipX(0), game_->OriginY, lap);
    Shape(1, PixelToTwipX(0), PixelToTwipY(16) + game_->OriginY, lap);
    Shape(2, PixelToTwipX(16), PixelToTwipY(16) + game_->OriginY, lap);
    Shape(3, PixelToTwipX(32), PixelToTwipY(16) + game_->OriginY, lap);

    const auto region = platform::HandleFrom<platform::RegionHandle>(
        platform::ValInteger(platform::TextBefore(game_->Tag, L',')));
    lap(kTagText);
    if (!user::SetWindowRgn(game_->hwnd(), region, true) && region != platform::RegionHandle{}) gdi::DeleteObject(region);
    lap(kSetWindowRgn);
    game_->Tag = L"0," + std::wstring(platform::TextAfter(game_->Tag, L','));
    lap(kTagText);
    platform::App::DoEvents();
    lap(kDoEvents);
    const std::wstring padded = L"000000" + platform::ToText(game_->Score);
    game_->Label1.SetCaption(padded.substr(padded.size() - 6));
    lap(kScoreText);
  }

 private:
  template <typename Lap>
  void Shape(double shape, double x, double y, Lap& lap) {
    using namespace mod_RGN_Proc;
    namespace gdi = platform::gdi;
    namespace user = platform::user;
    x = PixelToTwipX(TwipToPixelX(x));
    y = PixelToTwipY(TwipToPixelY(y));
    lap(kConversions);
    const auto previous = platform::HandleFrom<platform::RegionHandle>(
        platform::ValInteger(platform::TextBefore(game_->Tag, L',')));
    const double mode = platform::Val(platform::TextAfter(game_->Tag, L','));
    lap(kTagText);
    const platform::RegionHandle gathered = CreateRGNShape(shape, x, y);
    lap(kRegionCreate);
    if (previous != platform::RegionHandle{}) {
      gdi::CombineRgn(gathered, previous, gathered, gdi::CombineMode::Or);
      gdi::DeleteObject(previous);
    }
    lap(kUnion);
    if (previous == platform::RegionHandle{}) game_->Cls();
    lap(kCls);
    const platform::RegionHandle clip = CreateRGNShape(shape, 0, 0);
    gdi::OffsetRgn(clip, TwipToPixelX(x), TwipToPixelY(y));
    gdi::SelectClipRgn(game_->hdc(), clip);
    lap(kClipRegion);
    // PaintPicture's two calls, apart.
    const platform::Picture& picture = frm_RGN_Picture::Instance().pPicture(platform::CLng(shape));
    ::BitBlt(platform::win32::ToHdc(game_->hdc()), TwipToPixelX(x), TwipToPixelY(y),
             picture.WidthPixels(), picture.HeightPixels(),
             picture.GetNative()->bitmap.dc(), 0, 0, SRCCOPY);
    lap(kBitBlt);
    game_->Invalidate();
    lap(kInvalidate);
    gdi::SelectClipRgn(game_->hdc(), platform::RegionHandle{});
    gdi::DeleteObject(clip);
    lap(kClipRegion);
    game_->Tag = platform::ToText(platform::HandleValue(gathered)) + L"," + platform::NumberText(mode);
    lap(kTagText);
  }

  Form1* game_ = nullptr;
};

// --- The run ------------------------------------------------------------------------

std::filesystem::path SettingsFile() {
  return std::filesystem::path(platform::App::Path()) / (platform::App::EXEName() + L".ini");
}

// Lets the messages that a sample left behind (repaints after SetWindowRgn) run
// outside the timed part, so that no sample pays for another.
void Settle() { platform::App::DoEvents(); }

// The same, timed: after a tick this is the work that the tick leaves for the event
// loop, such as the repaint that Label1's new caption asks for.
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

  // One tick, timed. A lost game ends inside the tick; the next game starts after
  // the clock has stopped.
  double Tick() {
    const std::int32_t levelBefore = game->Level;
    drawings = 1;
    if (game->PlayMode == L"add" && EnemyRow[1] == 0 && ViewRow[0] == 0) ++drawings;
    bool ended = false;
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

double TimeFloor(Form1& game, const std::vector<Placed>& shapes, const Pictures& pictures) {
  HWND window = platform::win32::ToHwnd(game.hwnd());
  HDC surface = platform::win32::ToHdc(game.hdc());
  const Clock::time_point start = Clock::now();
  DrawFloor(window, surface, shapes, pictures.dc, pictures.size);
  return MicrosecondsBetween(start, Clock::now());
}

void PrintLine(const char* what, double microseconds) {
  std::printf("%-44s %10.1f µs\n", what, microseconds);
}

// The game's own rhythm: a shown, idle game driven by its real 50 ms timer and the
// event loop for the given time. Idle ticks each advance SpeedCounter by one, which
// counts them. The timer is off during its own event, so every tick's cost and the
// timer's granularity stretch the period beyond 50 ms.
void RunRhythm(long seconds) {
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

}  // namespace

int main(int argc, char** argv) {
  ::SetConsoleOutputCP(CP_UTF8);
  const Options options = ParseOptions(argc, argv);
  if (options.rhythmSeconds > 0) {
    testing_support::ScriptedPlatform script;
    RunRhythm(options.rhythmSeconds);
    return 0;
  }
  std::error_code ignored;
  std::filesystem::remove(SettingsFile(), ignored);

  Session session;
  {
    std::mt19937 randomSource(options.seed);
    platform::script::SetRandomSource([randomSource]() mutable {
      return std::uniform_real_distribution<double>(0.0, 1.0)(randomSource);
    });
  }
  Player player(options.seed ^ 0x5eedu);

  session.NewGame();
  const Pictures pictures;
  const std::vector<Placed> fullBoard = FullBoard();
  Settle();
  const int regionsAtStart = testing_support::LiveGdiObjects(OBJ_REGION);
  const int brushesAtStart = testing_support::LiveGdiObjects(OBJ_BRUSH);

  std::vector<double> ticks, floors, shownFloors;
  std::vector<double> afterTicks;  // what each tick left for the event loop
  std::array<std::vector<double>, 3> byDrawings;  // ticks that drew once, twice, three times
  std::vector<double> shapesShown;
  ticks.reserve(options.ticks);
  floors.reserve(options.ticks);
  shownFloors.reserve(options.ticks);
  for (long n = 0; n < options.ticks; ++n) {
    // The three samples take turns at going first, so that a slow moment of the
    // machine falls on each of them alike.
    for (int turn = 0; turn < 3; ++turn) {
      switch ((n + turn) % 3) {
        case 0:
          player.ChooseKeys(*session.game, session.script.keys);
          ticks.push_back(session.Tick());
          byDrawings[std::min(session.drawings, 3) - 1].push_back(ticks.back());
          session.script.keys.clear();
          afterTicks.push_back(TimeSettle());
          break;
        case 1:
          floors.push_back(TimeFloor(*session.game, fullBoard, pictures));
          break;
        case 2: {
          const std::vector<Placed> shown = ShownBoard();
          shapesShown.push_back(static_cast<double>(shown.size()));
          shownFloors.push_back(TimeFloor(*session.game, shown, pictures));
          break;
        }
      }
      Settle();
    }
  }

  // Put back the game's own drawing, so that the window holds the game's region
  // and nothing of the floor when the objects are counted.
  session.game->DrawBoard();
  Settle();
  const int regionsAtEnd = testing_support::LiveGdiObjects(OBJ_REGION);
  const int brushesAtEnd = testing_support::LiveGdiObjects(OBJ_BRUSH);

  const Summary tick = Summarise(ticks);
  const Summary floor = Summarise(floors);
  const Summary shown = Summarise(shownFloors);
  const Summary shapes = Summarise(shapesShown);
  const Summary afterTick = Summarise(afterTicks);

  std::printf("tovrel_bench: %ld ticks, seed %u\n", options.ticks, options.seed);
  PrintLine("tick median:", tick.median);
  PrintLine("tick p99:", tick.p99);
  PrintLine("floor median (35 shapes):", floor.median);
  PrintLine("floor p99 (35 shapes):", floor.p99);
  std::printf("%-44s %10.2f\n", "ratio median tick / median floor:",
              floor.median > 0 ? tick.median / floor.median : 0.0);
  PrintLine("floor median (the shapes the tick showed):", shown.median);
  PrintLine("floor p99 (the shapes the tick showed):", shown.p99);
  std::printf("%-44s %10.2f\n", "ratio median tick / median floor (shown):",
              shown.median > 0 ? tick.median / shown.median : 0.0);
  std::printf("%-44s %10.1f (median %.0f)\n", "shapes shown per tick, mean:", shapes.mean,
              shapes.median);
  PrintLine("events left after a tick, median:", afterTick.median);
  PrintLine("events left after a tick, p99:", afterTick.p99);
  PrintLine("tick mean:", tick.mean);
  PrintLine("tick max:", tick.max);
  for (int d = 0; d < 3; ++d) {
    const Summary kind = Summarise(byDrawings[d]);
    std::printf("ticks drawing the board %-20s %6zu, median %8.1f µs, p99 %8.1f µs\n",
                d == 0 ? "once:" : d == 1 ? "twice:" : "three times:", byDrawings[d].size(),
                kind.median, kind.p99);
  }
  std::printf("%-44s %10d after start-up, %d at the end\n", "live regions:", regionsAtStart,
              regionsAtEnd);
  std::printf("%-44s %10d after start-up, %d at the end\n", "live brushes:", brushesAtStart,
              brushesAtEnd);
  std::printf("%-44s %10ld\n", "ticks played:", static_cast<long>(ticks.size()));
  std::printf("%-44s %10ld (%ld lost)\n", "games played:", session.gamesStarted,
              session.gamesLost);
  std::printf("%-44s %10ld (highest level reached %ld)\n", "levels won:", session.levelsWon,
              session.highestLevel);
  std::printf("goals: median tick within 1.3 x floor: %s; p99 under 5 ms: %s; no object left "
              "over: %s\n",
              tick.median <= 1.3 * floor.median ? "met" : "not met",
              tick.p99 < 5000 ? "met" : "not met",
              regionsAtEnd <= regionsAtStart && brushesAtEnd <= brushesAtStart ? "met"
                                                                                : "not met");

  if (options.profileRedraws > 0) {
    std::array<double, kStepCount> total{};
    ProfiledRedraw redraw;
    for (long n = 0; n < options.profileRedraws; ++n) {
      player.ChooseKeys(*session.game, session.script.keys);
      session.Tick();
      session.script.keys.clear();
      Settle();
      redraw.Run(*session.game, total);
      Settle();
    }
    double sum = 0;
    for (double t : total) sum += t;
    std::printf("where a redraw's time goes, mean over %ld redraws:\n", options.profileRedraws);
    for (int step = 0; step < kStepCount; ++step) {
      std::printf("  %-24s %8.1f µs  %5.1f %%\n", kStepNames[step],
                  total[step] / options.profileRedraws, sum > 0 ? 100 * total[step] / sum : 0);
    }
    std::printf("  %-24s %8.1f µs\n", "all", sum / options.profileRedraws);

    std::array<double, 4> floorTotal{};
    for (long n = 0; n < options.profileRedraws; ++n) {
      ProfileFloor(platform::win32::ToHwnd(session.game->hwnd()),
                   platform::win32::ToHdc(session.game->hdc()), fullBoard, pictures.dc,
                   pictures.size, floorTotal);
      Settle();
    }
    const char* floorSteps[] = {"region creation", "clip + BitBlt", "union", "SetWindowRgn"};
    double floorSum = 0;
    for (double t : floorTotal) floorSum += t;
    std::printf("where the floor's time goes (35 shapes), mean over %ld:\n",
                options.profileRedraws);
    for (int step = 0; step < 4; ++step) {
      std::printf("  %-24s %8.1f µs  %5.1f %%\n", floorSteps[step],
                  floorTotal[step] / options.profileRedraws,
                  floorSum > 0 ? 100 * floorTotal[step] / floorSum : 0);
    }
    std::printf("  %-24s %8.1f µs\n", "all", floorSum / options.profileRedraws);
  }

  session.game.reset();
  std::filesystem::remove(SettingsFile(), ignored);
  return 0;
}
