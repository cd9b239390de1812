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
// drew, one region per shape made from the catalogue, used as the clip of its
// picture's copy and united into the outline, the score's text drawn in the label's
// box when the score changed, then the outline made the window's shape and the
// repaint that asks for, each with the system's own calls (bench/BenchWin32.cpp:
// GDI, ExtTextOutW and SetWindowRgn; bench/BenchGtk.cpp: cairo, Pango and the X
// shape). The floor of a full board (35 shapes) is timed as well.
//
// --profile N then times the real drawing calls on the game window: DrawBoard of an
// unchanged board, and changed redraws (the shown board and the full board in
// turn) through the real DrawRGNShape and ApplyRGNCanvas, with user::SetWindowRgn
// timed on its own around a call made as ApplyRGNCanvas makes it.
//
// --hands N[,N...] times changed ticks with the board held at N hands (5 to 31),
// each tick redrawing every hand with another picture, the outline moved where the
// row has room, and the label with a higher score, against the floor of the same
// shapes and label: how a changed tick's cost grows with the board.
//
// --rhythm S plays a shown, idle game on its real 50 ms timer for S seconds and
// counts its ticks. --bare-timer S shows a bare window of the strip's size and
// outline whose 50 ms timer (SetTimer's WM_TIMER in a GetMessage loop on Windows,
// g_timeout_add in a GMainLoop on Linux) asks each tick for the foreground window
// (whether the window has the focus) and polls 18 keys through the platform's key
// query, for S seconds: the least that any program polling the keyboard like the
// game costs, which bench/idle_cpu.sh measures from outside next to the idle game.
//
// The figures are printed; nothing here passes or fails on them.
//
// It builds for both systems from this file and one of bench/BenchWin32.cpp and
// bench/BenchGtk.cpp. Build and run: see docs/performance.md; bench/measure.sh
// prints every figure that the record quotes.
// With TOVREL_BUILD_TESTS, ctest runs it once as tovrel_bench_smoke (--ticks 200).
//
// Under Wine every window call that asks wineserver or the X server something waits
// for another process; in a virtual machine each such wait also pays the wake-up of
// another processor, which swamps the calls themselves. For steadier figures that
// weigh the calls as a single machine would, start a fresh wineserver and keep it
// and the program on one processor:
//   /usr/lib/wine/wineserver -k; taskset -c 0 /usr/lib/wine/wine64 .../tovrel_bench.exe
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

#include "bench/BenchPlatform.h"
#include "game/Form1.h"
#include "game/Module1.h"
#include "platform/App.h"
#include "platform/Script.h"
#include "platform/Gdi.h"
#include "platform/Text.h"
#include "platform/User.h"
#include "rgn/mod_RGN_Data.h"
#include "rgn/mod_RGN_Proc.h"
#include "tests/TestSupport.h"

using Module1::EnemyRow;
using Module1::PlayerRow;
using Module1::ViewRow;
namespace vk = platform::user::VirtualKey;

namespace bench {

double MicrosecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::micro>(to - from).count();
}

}  // namespace bench

using namespace bench;

namespace {

// The platform's seams as the tests script them (tests/TestSupport.h): message
// boxes answered at once, the end of the program thrown as ProgramEnded, keys from
// `keys`, the foreground window from `foreground`. The bench seeds the random
// source of its own (SeedRandomSource) once the seams are in place.
using testing_support::LiveBrushes;
using testing_support::LiveRegions;
using testing_support::ProgramEnded;
using testing_support::ScriptedPlatform;

// The hands that --hands puts on the board: from the dealt five of the first level
// to a full row.
constexpr int kFewestHands = 5;
constexpr int kMostHands = 31;

struct Options {
  long ticks = 10000;
  unsigned seed = 20240607u;
  long profileRedraws = 0;
  long rhythmSeconds = 0;
  long bareTimerSeconds = 0;
  bool redraw = false;  // --redraw: the bare timer's ticks redraw the board too
  std::vector<int> hands;  // --hands: board sizes to time changed ticks at, in turn
};

// "5,10,20,31": each a number of hands from kFewestHands to kMostHands; false for
// anything else.
bool ParseHands(const char* text, std::vector<int>& hands) {
  hands.clear();
  const char* at = text;
  while (*at != '\0') {
    char* end = nullptr;
    const long count = std::strtol(at, &end, 10);
    if (end == at || count < kFewestHands || count > kMostHands) return false;
    hands.push_back(static_cast<int>(count));
    at = end;
    if (*at == ',') ++at;
    else if (*at != '\0') return false;
  }
  return !hands.empty();
}

[[noreturn]] void ExitWithUsage() {
  std::fprintf(stderr, "usage: tovrel_bench [--ticks N] [--seed S] [--profile N] "
                       "[--rhythm S] [--bare-timer S [--redraw]] [--hands N[,N...]] "
                       "(hands from %d to %d)\n", kFewestHands, kMostHands);
  std::exit(2);
}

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
    } else if (std::strcmp(argv[i], "--redraw") == 0) {
      options.redraw = true;
    } else if (std::strcmp(argv[i], "--hands") == 0 && hasValue) {
      if (!ParseHands(argv[++i], options.hands)) ExitWithUsage();
    } else {
      ExitWithUsage();
    }
  }
  if (options.redraw && options.bareTimerSeconds == 0) ExitWithUsage();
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

// The board that a game shows first: the five enemy hands of level 1 in the last
// cells, and the four widgets.
std::vector<Placed> FirstBoard() {
  std::vector<Placed> shapes;
  for (int i = Module1::kLastCell - 4; i <= Module1::kLastCell; ++i) {
    shapes.push_back({4 + i % 3, i * kCellPixels, kRowTop});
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

// The score as the strip's label shows it: its last six digits, zeros in front.
std::wstring ScoreCaption(std::int32_t score) {
  std::wstring text = std::to_wstring(score);
  if (text.size() < 6) text.insert(0, 6 - text.size(), L'0');
  return text.substr(text.size() - 6);
}

// --- The floor -------------------------------------------------------------------

// The floor of one redraw; with a caption, the label's text is drawn too, as a
// redraw after the score changed must.
double TimeFloor(BareWindow& canvas, const std::vector<Placed>& shapes,
                 const std::wstring* caption = nullptr) {
  FloorLaps laps{};
  DrawFloor(canvas, shapes, laps, caption);
  double total = 0;
  for (double t : laps) total += t;
  return total;
}

// --- The game ------------------------------------------------------------------------

// Where a new best score of a lost game goes (on Linux, in the temporary folder
// that PrepareSystem gave the bench).
std::filesystem::path SettingsFile() {
  return std::filesystem::path(platform::App::SettingsFolder()) /
         (platform::App::SettingsName() + L".ini");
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
    // The seams record what was asked; the bench needs none of it, and a record
    // that grows for the whole run would weigh on the ticks.
    script.keyQueries.clear();
    script.messages.clear();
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
void SampleOneTick(long n, Session& session, Player& player, BareWindow& floorWindow,
                   const std::vector<Placed>& fullBoard,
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
  const bool scoreChanged = session.ended || sight.score != lastSight.score;
  lastSight = sight;
  const std::wstring caption = ScoreCaption(sight.score);
  if (!changed) {
    samples.unchanged.push_back(tick + eventsLeft);
  } else {
    samples.changed.push_back(tick + eventsLeft);
    samples.changedShapes.push_back(static_cast<double>(sight.shapes.size()));
    if (session.drawings == 1 && !session.ended) samples.changedOnce.push_back(tick + eventsLeft);
  }

  for (int turn = 0; turn < 2; ++turn) {
    if ((n + turn) % 2 == 0) {
      samples.fullFloor.push_back(TimeFloor(floorWindow, fullBoard));
    } else if (changed) {
      const double floor =
          TimeFloor(floorWindow, sight.shapes, scoreChanged ? &caption : nullptr);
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
                  BareWindow& floorWindow) {
  const std::vector<Placed> fullBoard = FullBoard();
  Samples samples;
  Settle();
  samples.regionsAtStart = LiveRegions();
  samples.brushesAtStart = LiveBrushes();
  Sight lastSight = SightOf(*session.game);
  for (long n = 0; n < options.ticks; ++n) {
    SampleOneTick(n, session, player, floorWindow, fullBoard, lastSight, samples);
  }
  Settle();
  samples.regionsAtEnd = LiveRegions();
  samples.brushesAtEnd = LiveBrushes();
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
  std::vector<double> every = samples.changed;
  every.insert(every.end(), samples.unchanged.begin(), samples.unchanged.end());
  PrintSummary("any tick:", every);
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
  const Summary all = Summarise(every);
  const bool objectsKept = samples.regionsAtEnd <= samples.regionsAtStart &&
                           samples.brushesAtEnd <= samples.brushesAtStart;
  std::printf("goals: changed tick within 1.3 x floor of its shapes and label (median): %s; "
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
void ProfileRealDrawing(long redraws, Form1& game, BareWindow& floorWindow) {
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
    DrawFloor(floorWindow, n % 2 == 0 ? full : shown, floorLaps);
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
  const double cpuAtStart = ProcessCpuSeconds();
  const auto start = Clock::now();
  RunEvents(std::chrono::seconds(seconds), 5, [&] {
    if (game.SpeedCounter != lastSpeedCounter) {
      ++ticks;
      lastSpeedCounter = game.SpeedCounter;
    }
    return game.PlayMode == L"";
  });
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  const double expected = elapsed * 20;
  const double cpu = ProcessCpuSeconds() - cpuAtStart;
  std::printf("rhythm: %ld ticks in %.1f s (%.0f at exactly 50 ms): %.1f %% of it, "
              "mean period %.2f ms\n",
              ticks, elapsed, expected, 100.0 * ticks / expected, 1000.0 * elapsed / ticks);
  // Ticks at the game's pace each start after 50 ms of sleep; the unchanged ticks
  // above run back to back.
  std::printf("rhythm: this process's CPU %.3f s, %.0f µs a tick at the game's pace\n", cpu,
              ticks > 0 ? 1e6 * cpu / ticks : 0.0);
}

// --- The bare timer ----------------------------------------------------------------

// One tick of the bare timer: asks whether the window has the focus (on Windows:
// for the foreground window) and polls 18 keys through the platform's key query,
// as an idle game tick reading the keyboard does at most; with a board, redraws it
// as well. Kept out of line, so that a profile can count its instructions alone.
[[gnu::noinline]] void BareTimerTick(BareWindow& window, const std::vector<Placed>* board,
                                     FloorLaps& laps) {
  static constexpr std::array<int, 5> kKeys = {vk::Space, vk::Left, vk::Up, vk::Right, vk::Down};
  static volatile std::int32_t sink = 0;
  sink = sink + static_cast<std::int32_t>(window.HasFocus());
  for (int poll = 0; poll < 18; ++poll) {
    sink = sink + platform::user::GetAsyncKeyState(kKeys[poll % kKeys.size()]);
  }
  if (board != nullptr) DrawFloor(window, *board, laps);
}

// A window of the strip's size and outline (the first board, drawn once) with a
// plain 50 ms timer in the system's plainest loop (GetMessage on Windows), each
// tick a BareTimerTick: without `redraw` it draws nothing; with it, it redraws the
// first board, the board of an idle game. Prints the outline's pixels as the
// windowing system holds them, runs for the given time or until a SIGTERM on
// Linux, then prints how many ticks it ran, the CPU time this process counted
// (on Windows, wineserver's is not in it; on Linux, the X server's), the outline
// again and, with `redraw`, the redraw's steps.
void RunBareTimer(long seconds, bool redraw) {
  mod_RGN_Data::EnsureRGNData();  // the floor draws the catalogue's shapes
  BareWindow window(0);
  const std::vector<Placed> board = FirstBoard();
  FloorLaps laps{};
  DrawFloor(window, board, laps);
  const FloorLaps firstLaps = laps;
  std::printf("bare timer: an outline of %d pixels%s\n", window.OutlinePixels(),
              redraw ? ", redrawn every tick" : "");
  std::fflush(stdout);
  long ticks = 0;
  window.StartTimer(50, [&] {
    ++ticks;
    BareTimerTick(window, redraw ? &board : nullptr, laps);
  });
  const double cpuAtStart = ProcessCpuSeconds();
  const auto start = Clock::now();
  const bool ranItsLength = RunPlainLoop(std::chrono::seconds(seconds));
  window.StopTimer();
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("bare timer: %ld ticks in %.1f s, this process's CPU %.3f s%s\n", ticks, elapsed,
              ProcessCpuSeconds() - cpuAtStart, ranItsLength ? "" : ", ended by SIGTERM");
  std::printf("bare timer: an outline of %d pixels at the end\n", window.OutlinePixels());
  if (redraw && ticks > 0) {
    std::printf("the redraw's steps, mean over the %ld ticks (each after the timer's sleep):\n",
                ticks);
    for (int step = 0; step < kFloorStepCount; ++step) {
      laps[step] -= firstLaps[step];
      PrintProfileLine(kFloorStepNames[step], laps[step], ticks);
    }
  }
  std::fflush(stdout);
}

// --- The board at a chosen number of hands --------------------------------------------

// Puts `hands` hands on the board for the next tick, each of another kind than in
// the previous tick (`turn` counts them), and raises the score as a win does, so
// that the tick redraws every cell and the label. Enemy hands fill the row from the
// right up to cell 2; beyond 29 the rest are the player's, in cells 1 and 0, so that
// no enemy hand stands in cell 1 and ends the game. Every other turn the hands
// stand one cell further left (or, with 29 or 30, one enemy hand fewer and one
// player hand more), so that the window's outline changes too, as at an enemy
// step; a full row keeps one outline. The counters are held where the tick makes
// no enemy step and no speed-up: nothing moves.
void SetBoard(Form1& game, int hands, long turn) {
  constexpr int kEnemyCells = Module1::kLastCell - 1;  // cells 2 to 30
  int enemies = std::min(hands, kEnemyCells);
  int lastEnemyCell = Module1::kLastCell;
  if (turn % 2 == 1 && hands < kEnemyCells) {
    --lastEnemyCell;
  } else if (turn % 2 == 1 && hands < kMostHands) {
    --enemies;
  }
  const int players = hands - enemies;
  for (int i = 0; i <= Module1::kLastCell; ++i) {
    PlayerRow[i] = 0;
    EnemyRow[i] = 0;
  }
  auto kind = [turn](int cell) { return static_cast<float>((cell + turn) % 3 + 1); };
  for (int i = lastEnemyCell + 1 - enemies; i <= lastEnemyCell; ++i) EnemyRow[i] = kind(i);
  for (int i = 1; i > 1 - players; --i) PlayerRow[i] = kind(i);
  game.PlayMode = L"";
  game.KeyCooldown = 0;
  game.StepCounter = 0;
  game.SpeedCounter = 0;
  game.Score += 10;
}

struct HandsFigures {
  int hands = 0;
  double shapes = 0;
  std::vector<double> ticks, floors;
};

// `ticks` changed ticks at this many hands, each followed by the floor of what it
// showed, label included, on the floor's own window.
HandsFigures TimeHands(const Options& options, int hands) {
  HandsFigures figures;
  figures.hands = hands;
  Session session;
  SeedRandomSource(options.seed);
  session.NewGame();
  BareWindow floorWindow(0);
  floorWindow.UseLabel(session.game->Label1.Design(), session.game->Label1.BoxInPixels());
  Settle();
  for (long n = 0; n < options.ticks; ++n) {
    SetBoard(*session.game, hands, n);
    const double tick = session.Tick();
    const double eventsLeft = TimeSettle();
    figures.ticks.push_back(tick + eventsLeft);
    const Sight sight = SightOf(*session.game);
    figures.shapes = static_cast<double>(sight.shapes.size());
    const std::wstring caption = ScoreCaption(sight.score);
    figures.floors.push_back(TimeFloor(floorWindow, sight.shapes, &caption));
    Settle();
  }
  session.game.reset();
  return figures;
}

void RunHands(const Options& options) {
  std::error_code ignored;
  std::filesystem::remove(SettingsFile(), ignored);
  std::printf("tovrel_bench: changed ticks at a set number of hands, %ld ticks each (each "
              "tick redraws every hand and the label)\n", options.ticks);
  std::printf("%5s %6s  %-24s %-24s %6s\n", "hands", "shapes", "tick median / p99 (µs)",
              "floor median / p99 (µs)", "ratio");
  for (const int hands : options.hands) {
    const HandsFigures figures = TimeHands(options, hands);
    const Summary tick = Summarise(figures.ticks);
    const Summary floor = Summarise(figures.floors);
    std::printf("%5d %6.0f  %10.1f / %-11.1f %10.1f / %-11.1f %6.2f\n", figures.hands,
                figures.shapes, tick.median, tick.p99, floor.median, floor.p99,
                Ratio(tick.median, floor.median));
  }
  std::filesystem::remove(SettingsFile(), ignored);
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
    {
      BareWindow floorWindow(0);
      floorWindow.UseLabel(session.game->Label1.Design(), session.game->Label1.BoxInPixels());
      const Samples samples = PlayTicks(options, session, player, floorWindow);
      PrintTickFigures(options, session, samples);
      if (options.profileRedraws > 0) {
        ProfileRealDrawing(options.profileRedraws, *session.game, floorWindow);
      }
    }
    session.game.reset();
  }
  std::filesystem::remove(SettingsFile(), ignored);
}

}  // namespace

int main(int argc, char** argv) {
  if (!PrepareSystem(&argc, &argv)) return 1;
  const Options options = ParseOptions(argc, argv);
  if (options.bareTimerSeconds > 0) {
    RunBareTimer(options.bareTimerSeconds, options.redraw);
  } else if (options.rhythmSeconds > 0) {
    RunRhythm(options.rhythmSeconds);
  } else if (!options.hands.empty()) {
    RunHands(options);
  } else {
    RunTicks(options);
  }
  std::fflush(stdout);
  return 0;
}
