// The real Tovrel.exe played with real keys and clicks on the X server, its
// message boxes read and answered from outside its process.
#include <gtest/gtest.h>

#include "platform/win32/Native.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "rgn/frm_RGN_Picture.h"
#include "rgn/mod_RGN_Data.h"
#include "rgn/mod_RGN_Proc.h"
#include "rgn/mod_RGN_Steps.h"
#include "tests/win32/GameProcess.h"
#include "tests/win32/SmallDisk.h"
#include "tests/TestSupport.h"

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

// The picture (1..6) that board cell `cell` shows on the screen, 0 for none.
int PictureInCell(int top, int cell) {
  mod_RGN_Data::EnsureRGNData();
  for (int picture = 1; picture <= 6; ++picture) {
    const platform::RegionHandle region = mod_RGN_Proc::CreateRGNShape(picture, 0, 0);
    const PixelSet shape = RegionPixels(region);
    ::DeleteObject(platform::win32::ToHrgn(region));
    const auto& source = frm_RGN_Picture::Instance().pPicture(picture);
    bool same = true;
    for (const auto& [x, y] : shape) {
      if (ScreenPixel(16 * cell + x, top + 40 + y) != PixelAt(source, x, y)) {
        same = false;
        break;
      }
    }
    if (same) return picture;
  }
  return 0;
}

// The hand that beats enemy hand e: rock beats scissors, scissors paper, paper rock.
int Beating(int enemyHand) { return enemyHand == 2 ? 1 : enemyHand == 3 ? 2 : 3; }

std::wstring ArrowFor(int hand) { return hand == 1 ? L"Left" : hand == 2 ? L"Down" : L"Right"; }

std::wstring At(int x, int y) { return std::to_wstring(x) + L" " + std::to_wstring(y); }

// Answers the next message box and returns its text.
std::wstring NextMessage(GameProcess& game, std::chrono::milliseconds timeout) {
  HWND box = game.WaitForMessageBox(timeout);
  if (box == nullptr) return L"(no message box)";
  const std::wstring text = MessageBoxText(box);
  AnswerMessageBox(box);
  Pause(300ms);
  return text;
}

// A window of the test behind the strip that notes the presses it receives.
int g_pressesBehind = 0;
LRESULT CALLBACK BehindProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN) ++g_pressesBehind;
  return ::DefWindowProcW(window, message, wParam, lParam);
}

// Whether done() comes to hold within timeout, looked at every 50 ms.
template <typename Condition>
bool WaitUntil(Condition done, std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    Pause(50ms);
  }
  return true;
}

// Holds a key for 150 ms, long enough for a tick to see it down.
void PressKey(const std::wstring& key) {
  Xdotool(L"keydown " + key + L" sleep 0.15 keyup " + key);
}

// With the pointer over the strip, starts the game by the space bar and queues the
// hand that beats the front enemy by its arrow key. Returns that hand, or 0 when
// cell 26 shows no enemy hand.
int StartAndQueueTheWinningHand(int top) {
  const int front = PictureInCell(top, 26);
  if (front < 4) return 0;
  const int hand = Beating(front - 3);
  Xdotool(L"mousemove " + At(24, top + 24));
  Xdotool(L"keydown space sleep 0.2 keyup space");
  Pause(300ms);
  PressKey(ArrowFor(hand));
  Pause(400ms);
  return hand;
}

// Starts the game and returns the top of its strip on the screen, or -1.
int StartStrip(GameProcess& game) {
  HWND strip = game.WaitForStrip();
  if (strip == nullptr) return -1;
  RECT window{};
  ::GetWindowRect(strip, &window);
  return window.top;
}

}  // namespace

TEST(EndToEndPlay, KeyboardGameScoresLosesAndStoresTheBest) {
  TempFolder folder(L"e2e_鍵盤");
  GameProcess game(folder.Path());
  const int top = StartStrip(game);
  ASSERT_GE(top, 0) << "no shaped game window appeared";
  // Keys reach the strip while the pointer is over it.
  const int hand = StartAndQueueTheWinningHand(top);
  ASSERT_NE(hand, 0) << "cell 26 shows no enemy hand";
  EXPECT_EQ(PictureInCell(top, 1), hand) << "the chosen hand is queued at cell 1";
  SaveScreenshot(L"strip-playing");
  PressKey(L"space");
  Pause(300ms);
  EXPECT_NE(PictureInCell(top, 1), hand) << "the fired hand has left cell 1";

  // Left alone, the enemies reach cell 1.
  EXPECT_EQ(NextMessage(game, 120s), L"負け！");
  EXPECT_EQ(NextMessage(game, 10s), L"ハイスコア登録！（10）");
  DWORD exitCode = 1;
  ASSERT_TRUE(game.WaitForExit(10s, &exitCode));
  EXPECT_EQ(exitCode, 0u);
  EXPECT_NE(ReadFileBytes(folder.Path() / L"Tovrel.ini").find("HIGHSCORE=10"), std::string::npos);
}

// Paper, scissors and rock queued half a second apart, by their buttons and by
// their arrow keys: after each, the screen shows every queued hand with its own
// picture, the newest in cell 1 and the older ones pushed right.
TEST(EndToEndPlay, HandsQueuedOneAfterAnotherShowAsQueued) {
  for (const bool byMouse : {true, false}) {
    SCOPED_TRACE(byMouse ? "by mouse" : "by keys");
    TempFolder folder(L"e2e_queue");
    GameProcess game(folder.Path());
    const int top = StartStrip(game);
    ASSERT_GE(top, 0) << "no shaped game window appeared";
    Xdotool(L"mousemove " + At(20, top + 8) + L" click 1");  // "Click!"
    Pause(300ms);
    Xdotool(L"mousemove " + At(24, top + 24));
    std::vector<int> queued;
    for (const int hand : {3, 2, 1}) {
      Pause(500ms);
      const auto shown = [&] {
        for (std::size_t i = 0; i < queued.size(); ++i) {
          if (PictureInCell(top, static_cast<int>(i) + 1) != queued[i]) return false;
        }
        return true;
      };
      const auto grown = [&] { return PictureInCell(top, static_cast<int>(queued.size()) + 1) != 0; };
      // A click that a tick takes while it draws an empty row is dropped by that
      // tick, as the game intends: the player clicks again.
      for (int press = 0; press < 3; ++press) {
        if (byMouse) {
          Xdotool(L"mousemove " + At(16 * (hand - 1) + 8, top + 24) + L" click 1");
        } else {
          PressKey(ArrowFor(hand));
        }
        if (WaitUntil(grown, 1500ms) || !queued.empty() || !byMouse) break;
      }
      queued.insert(queued.begin(), hand);
      EXPECT_TRUE(WaitUntil(shown, 2s))
          << "after queuing " << hand << ", cells 1 to " << queued.size() << " show "
          << PictureInCell(top, 1) << " " << PictureInCell(top, 2) << " " << PictureInCell(top, 3);
    }
  }  // the game ends with its process object
}

// The best of a won clash that cannot be stored: a folder in the settings file's
// place, or a full disk under a settings file of 24,576 bytes with LF line ends.
// After the loss the player reads that, with the file's path, and no announcement,
// and the file stays as it was. A hand that the front enemy beats loses the game at
// once.
TEST(EndToEndPlay, ABestThatCannotBeStoredIsReportedNotAnnounced) {
  for (const bool fullDisk : {false, true}) {
    SCOPED_TRACE(fullDisk ? "the disk full" : "a folder in its place");
    UnixTempFolder folder(L"e2e_unsaved");
    const std::filesystem::path settings = folder.Path() / L"Tovrel.ini";
    std::optional<SmallDisk> disk;
    std::string bytes = "[DATA]\nHIGHSCORE=1\n[LOG]\n";
    if (fullDisk) {
      disk.emplace(folder, 8 * 1024);  // the executable and the file
      if (!disk->Mounted()) {
        std::printf("the disk-full case needs root, to mount a small tmpfs: not run\n");
        continue;
      }
      while (bytes.size() < 24576 - 80) bytes += "E=" + std::string(76, 'e') + "\n";
      bytes.resize(24575, 'z');
      WriteFileBytes(settings, bytes + "\n");
      bytes += "\n";
    } else {
      std::filesystem::create_directory(settings);
    }
    GameProcess game(folder.Path());
    if (disk) disk->Fill();
    const int top = StartStrip(game);
    ASSERT_GE(top, 0) << "no shaped game window appeared";
    ASSERT_NE(StartAndQueueTheWinningHand(top), 0) << "cell 26 shows no enemy hand";
    PressKey(L"space");
    Pause(2s);  // the volley flies to its clash and wins

    int next = 0;
    for (int cell = 2; cell <= 30 && next == 0; ++cell) {
      if (PictureInCell(top, cell) >= 4) next = PictureInCell(top, cell) - 3;
    }
    ASSERT_NE(next, 0) << "no enemy hand left on the row";
    const int losing = Beating(Beating(next));  // the hand that `next` beats
    PressKey(ArrowFor(losing));
    Pause(400ms);
    PressKey(L"space");

    EXPECT_EQ(NextMessage(game, 60s), L"負け！");
    EXPECT_EQ(platform::ToUtf8(NextMessage(game, 10s)),
              platform::ToUtf8(L"ハイスコアを保存できませんでした。\n保存先: " +
                               settings.wstring()));
    DWORD exitCode = 1;
    ASSERT_TRUE(game.WaitForExit(10s, &exitCode));
    EXPECT_EQ(exitCode, 0u);
    if (fullDisk) {
      EXPECT_TRUE(ReadFileBytes(settings) == bytes) << "the file must stay as it was";
    } else {
      EXPECT_TRUE(std::filesystem::is_directory(settings));
    }
  }
}

TEST(EndToEndPlay, MouseStartsQueuesFiresAndOpensTheMenu) {
  TempFolder folder(L"e2e_mouse");
  GameProcess game(folder.Path());
  const int top = StartStrip(game);
  ASSERT_GE(top, 0) << "no shaped game window appeared";
  HWND strip = game.WaitForStrip();

  // A window of ours behind a transparent part of the strip.
  WNDCLASSW behindClass{};
  behindClass.lpfnWndProc = &BehindProc;
  behindClass.hInstance = ::GetModuleHandleW(nullptr);
  behindClass.lpszClassName = L"BehindTheStrip";
  ::RegisterClassW(&behindClass);
  HWND behind = ::CreateWindowExW(WS_EX_TOOLWINDOW, L"BehindTheStrip", L"", WS_POPUP | WS_VISIBLE,
                                  100, top, 300, 40, nullptr, nullptr, nullptr, nullptr);
  ::SetWindowPos(behind, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Pause(300ms);

  Xdotool(L"mousemove " + At(20, top + 8) + L" click 1");  // "Click!"
  Pause(200ms);
  // A press that the tick dispatches while it draws an empty row is cancelled by
  // that tick, as the game intends; a player presses again.
  for (int press = 0; press < 3 && PictureInCell(top, 1) != 3; ++press) {
    Xdotool(L"mousemove " + At(40, top + 24) + L" click 1");  // the paper button
    Pause(300ms);
  }
  EXPECT_EQ(PictureInCell(top, 1), 3) << "paper is queued at cell 1";
  Xdotool(L"mousemove " + At(24, top + 48) + L" click 1");  // the drawn cell 1
  Pause(300ms);
  EXPECT_NE(PictureInCell(top, 1), 3) << "the volley flies";

  Xdotool(L"mousemove " + At(200, top + 10) + L" click 1");  // transparent: goes behind
  Pause(300ms);
  EXPECT_EQ(g_pressesBehind, 1);

  Xdotool(L"mousemove " + At(10, top + 24) + L" click 3");
  Pause(500ms);
  HWND menu = ::FindWindowW(L"#32768", nullptr);
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(::IsWindowVisible(menu));
  SaveScreenshot(L"popup-menu");
  // Keys go to the window under the pointer: an enemy cell of the strip.
  Xdotool(L"mousemove " + At(16 * 28 + 8, top + 48) + L" key Escape");
  Pause(500ms);
  DWORD foregroundProcess = 0;
  ::GetWindowThreadProcessId(::GetForegroundWindow(), &foregroundProcess);
  EXPECT_EQ(foregroundProcess, game.Id());
  EXPECT_FALSE(::IsWindowVisible(menu));
  EXPECT_TRUE(game.Running());
  EXPECT_EQ(game.WaitForStrip(2s), strip);
  ::DestroyWindow(behind);
}

// A shorter soak with real input: seeded random keys and clicks on the strip for a
// while. The game may lose and is then started again; it never shows anything but
// its own messages and never ends any other way.
TEST(EndToEndPlay, RandomRealInputForAWhile) {
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> percent(0, 99);
  const wchar_t* keys[] = {L"Left", L"Down", L"Right", L"Up", L"space"};
  const std::set<std::wstring> known{L"負け！", L"勝ち！"};

  TempFolder folder(L"e2e_random");
  auto game = std::make_unique<GameProcess>(folder.Path());
  int top = StartStrip(*game);
  ASSERT_GE(top, 0);
  int games = 1;
  const auto end = std::chrono::steady_clock::now() + 25s;
  while (std::chrono::steady_clock::now() < end) {
    if (HWND box = game->WaitForMessageBox(1ms)) {
      const std::wstring text = MessageBoxText(box);
      EXPECT_TRUE(known.count(text) || text.rfind(L"Level", 0) == 0 ||
                  text.rfind(L"ハイスコア登録！（", 0) == 0)
          << platform::ToUtf8(text);
      AnswerMessageBox(box);
      Pause(200ms);
      continue;
    }
    if (!game->Running()) {
      DWORD exitCode = 1;
      ASSERT_TRUE(game->WaitForExit(1s, &exitCode));
      EXPECT_EQ(exitCode, 0u);
      game = std::make_unique<GameProcess>(folder.Path());
      top = StartStrip(*game);
      ASSERT_GE(top, 0);
      ++games;
      continue;
    }
    const int what = percent(random);
    if (what < 50) {
      Xdotool(L"mousemove " + At(24, top + 24) + L" key " + keys[percent(random) % 5]);
    } else if (what < 80) {
      Xdotool(L"mousemove " + At(percent(random) * 48 / 100, top + percent(random) % 32) +
              L" click 1");
    } else {
      Xdotool(L"mousemove " + At(percent(random) * 496 / 100, top + 40 + percent(random) % 16) +
              L" click 1");
    }
    Pause(50ms);
  }
  std::printf("random real input: %d game(s), seed %u\n", games, seed);
  EXPECT_TRUE(game->Running() || game->WaitForMessageBox(1s) != nullptr);
}
