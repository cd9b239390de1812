// The real Tovrel.exe, from outside its process: its popup menu chosen with real
// input on the X server, its version box, and every way it is asked to close.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/win32/GameProcess.h"
#include "tests/TestSupport.h"

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

std::wstring At(int x, int y) { return std::to_wstring(x) + L" " + std::to_wstring(y); }

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  return name;
}

// The game's hidden menu form: a window of the game's own class that is never shown,
// captioned "Form1" (the hidden picture form is captioned "Pictures").
HWND HiddenMenuForm(const GameProcess& game) {
  struct Search {
    DWORD process;
    HWND found;
  } search{game.Id(), nullptr};
  ::EnumWindows(
      [](HWND window, LPARAM context) -> BOOL {
        auto* s = reinterpret_cast<Search*>(context);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        if (owner == s->process && !::IsWindowVisible(window) &&
            ClassOf(window) == L"TovrelForm" && WindowText(window) == L"Form1") {
          s->found = window;
        }
        return s->found == nullptr;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A visible window of the process of the given class and text, once it is shown.
HWND WaitForWindow(const GameProcess& game, const std::wstring& className,
                   const std::wstring& text, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    for (HWND window : game.VisibleWindows()) {
      if (ClassOf(window) == className && (text.empty() || WindowText(window) == text)) {
        return window;
      }
    }
    Pause(50ms);
  }
  return nullptr;
}

// Opens the popup menu with a real right press on the strip's score panel, then
// moves the pointer, which the keys follow, onto an enemy cell clear of the menu.
bool OpenPopupMenu(const GameProcess& game, HWND strip) {
  RECT window{};
  ::GetWindowRect(strip, &window);
  Xdotool(L"mousemove " + At(window.left + 10, window.top + 24) + L" click 3");
  const bool open = WaitForWindow(game, L"#32768", L"", 5s) != nullptr;
  Xdotool(L"mousemove " + At(window.left + 16 * 28 + 8, window.top + 48));
  return open;
}

// Chooses an item of the open menu with the keyboard: the menu is "ﾊｲｽｺｱ",
// "バージョン情報", "終了" between separators, and Down starts at the first item.
void ChooseVersion() { Xdotool(L"key Down sleep 0.1 key Down sleep 0.1 key Return"); }
void ChooseEnd() { Xdotool(L"key Down sleep 0.1 key Down sleep 0.1 key Down sleep 0.1 key Return"); }

// Asks as the system does at log-off: may the session end, then it ends.
void EndSession(HWND window) {
  DWORD_PTR mayEnd = 0;
  ::SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG,
                        5000, &mayEnd);
  EXPECT_NE(mayEnd, 0u) << "the program refused to let the session end";
  DWORD_PTR ignored = 0;
  ::SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000,
                        &ignored);
}

// The point of the box's caption-bar close button, found by asking the box itself.
POINT CloseButtonOf(HWND box) {
  RECT window{};
  ::GetWindowRect(box, &window);
  for (int y = window.top; y < window.top + 40; ++y) {
    for (int x = window.right - 1; x > window.right - 60; --x) {
      DWORD_PTR hit = HTNOWHERE;
      ::SendMessageTimeoutW(box, WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_ABORTIFHUNG, 1000, &hit);
      if (hit == HTCLOSE) return POINT{x - 3, y + 3};
    }
  }
  return POINT{-1, -1};
}

// Expects the process to end by itself without a message box, with exit code 0.
void ExpectEndsQuietly(GameProcess& game) {
  HWND box = game.WaitForMessageBox(10s);
  EXPECT_EQ(box, nullptr) << "message box: " << (box ? MessageBoxText(box) : std::wstring());
  DWORD exitCode = 1;
  ASSERT_TRUE(game.WaitForExit(2s, &exitCode)) << "the program still runs";
  EXPECT_EQ(exitCode, 0u);
}

}  // namespace

// Each request ends the game at once, with no message, and leaves the settings
// file as it was (or absent).
TEST(EndToEndShutdown, EveryWayOfAskingEndsTheGame) {
  const auto rightClickThenEnd = [](GameProcess& game, HWND strip) {
    ASSERT_TRUE(OpenPopupMenu(game, strip)) << "no popup menu";
    ChooseEnd();
  };
  const struct {
    const char* name;
    const char* storedSettings;  // nullptr: no settings file
    std::function<void(GameProcess&, HWND strip)> request;
  } cases[] = {
      {"終了 while waiting for the start", nullptr, rightClickThenEnd},
      {"終了 while the game runs", "[DATA]\r\nHIGHSCORE=250\r\n",
       [&](GameProcess& game, HWND strip) {
         RECT window{};
         ::GetWindowRect(strip, &window);
         Xdotool(L"mousemove " + At(window.left + 20, window.top + 8) + L" click 1");  // "Click!"
         Pause(500ms);
         rightClickThenEnd(game, strip);
       }},
      {"close request to the game window", nullptr,
       [](GameProcess&, HWND strip) { ::PostMessageW(strip, WM_CLOSE, 0, 0); }},
      {"close request to the hidden menu form", "[DATA]\r\nHIGHSCORE=250\r\n",
       [](GameProcess& game, HWND) {
         HWND menuForm = HiddenMenuForm(game);
         ASSERT_NE(menuForm, nullptr);
         ::PostMessageW(menuForm, WM_CLOSE, 0, 0);
       }},
      {"end of session at the game window", "[DATA]\r\nHIGHSCORE=250\r\n",
       [](GameProcess&, HWND strip) { EndSession(strip); }},
      {"end of session at the hidden menu form", nullptr,
       [](GameProcess& game, HWND) {
         HWND menuForm = HiddenMenuForm(game);
         ASSERT_NE(menuForm, nullptr);
         EndSession(menuForm);
       }},
      {"close request to the hidden menu form while the popup menu is open",
       "[DATA]\r\nHIGHSCORE=250\r\n",
       [](GameProcess& game, HWND strip) {
         ASSERT_TRUE(OpenPopupMenu(game, strip)) << "no popup menu";
         ::PostMessageW(HiddenMenuForm(game), WM_CLOSE, 0, 0);
       }},
      {"end of session while the version box is open", "[DATA]\r\nHIGHSCORE=250\r\n",
       [](GameProcess& game, HWND strip) {
         ASSERT_TRUE(OpenPopupMenu(game, strip)) << "no popup menu";
         ChooseVersion();
         ASSERT_NE(WaitForWindow(game, L"TovrelForm", L"バージョン情報", 5s), nullptr);
         EndSession(strip);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder(L"e2e_終了");
    const auto settings = folder.Path() / L"Tovrel.ini";
    if (c.storedSettings != nullptr) WriteFileBytes(settings, c.storedSettings);
    GameProcess game(folder.Path());
    HWND strip = game.WaitForStrip();
    ASSERT_NE(strip, nullptr) << "no shaped game window appeared";

    c.request(game, strip);
    ExpectEndsQuietly(game);
    if (c.storedSettings != nullptr) {
      EXPECT_EQ(ReadFileBytes(settings), c.storedSettings);
    } else {
      EXPECT_FALSE(std::filesystem::exists(settings));
    }
  }
}

// A close request while the loss message is open ends the game there: no message
// for the new best score follows and the settings file keeps what it held.
TEST(EndToEndShutdown, CloseRequestDuringTheLossMessageWritesNothing) {
  TempFolder folder(L"e2e_負け");
  const auto settings = folder.Path() / L"Tovrel.ini";
  const std::string stored = "[DATA]\r\nHIGHSCORE=-1\r\n";  // any score is a new best
  WriteFileBytes(settings, stored);
  GameProcess game(folder.Path());
  HWND strip = game.WaitForStrip();
  ASSERT_NE(strip, nullptr);
  RECT window{};
  ::GetWindowRect(strip, &window);
  Xdotool(L"mousemove " + At(window.left + 20, window.top + 8) + L" click 1");  // "Click!"

  HWND box = game.WaitForMessageBox(120s);  // the enemies reach cell 1 by themselves
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MessageBoxText(box), L"負け！");
  ::PostMessageW(strip, WM_CLOSE, 0, 0);
  // The loss message may still be on the screen while the process goes; any other
  // box would be the new best score's.
  bool otherBox = false;
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (game.Running() && std::chrono::steady_clock::now() < deadline) {
    for (HWND window : game.VisibleWindows()) {
      if (window != box && ClassOf(window) == L"#32770") otherBox = true;
    }
    Pause(20ms);
  }
  EXPECT_FALSE(otherBox) << "a second message box appeared";
  DWORD exitCode = 1;
  ASSERT_TRUE(game.WaitForExit(2s, &exitCode)) << "the program still runs";
  EXPECT_EQ(exitCode, 0u);
  EXPECT_EQ(ReadFileBytes(settings), stored);
}

// Two copies from one folder both run and both lose; the file then holds a valid
// best score.
TEST(EndToEndShutdown, TwoCopiesInOneFolderBothRunAndLose) {
  TempFolder folder(L"e2e_二つ");
  const auto settings = folder.Path() / L"Tovrel.ini";
  WriteFileBytes(settings, "[DATA]\r\nHIGHSCORE=-3\r\n");
  // Each strip is started with a click on its "Click!" before the next one covers it.
  GameProcess first(folder.Path());
  GameProcess* second = nullptr;
  std::unique_ptr<GameProcess> secondCopy;
  for (int copy = 0; copy < 2; ++copy) {
    GameProcess& game = copy == 0 ? first : *(secondCopy = std::make_unique<GameProcess>(folder.Path()));
    HWND strip = game.WaitForStrip();
    ASSERT_NE(strip, nullptr) << "copy " << copy;
    RECT window{};
    ::GetWindowRect(strip, &window);
    Xdotool(L"mousemove " + At(window.left + 20, window.top + 8) + L" click 1");
    Pause(300ms);
  }
  second = secondCopy.get();
  // The first copy to lose stores 0; the other then finds it stored and announces
  // nothing.
  int announced = 0;
  for (GameProcess* game : {&first, second}) {
    std::vector<std::wstring> texts;
    for (HWND box; (box = game->WaitForMessageBox(120s)) != nullptr;) {
      texts.push_back(MessageBoxText(box));
      AnswerMessageBox(box);
      Pause(300ms);
    }
    EXPECT_TRUE(game->WaitForExit(5s));
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), L"負け！");
    if (texts.size() > 1 && texts[1] == L"ハイスコア登録！（0）") ++announced;
  }
  EXPECT_EQ(announced, 1) << "copies that announced a new best";
  const std::string after = ReadFileBytes(settings);
  EXPECT_NE(after.find("HIGHSCORE=0"), std::string::npos) << after;
  EXPECT_EQ(after.find("HIGHSCORE=-3"), std::string::npos) << after;
}

// The version box from the popup menu: centred, topmost, the game window takes no
// input meanwhile; Esc leaves it open; Enter, OK and the caption's close button
// each close it and the game goes on, also while it runs; then "終了" ends it.
TEST(EndToEndShutdown, VersionBoxOpensClosesAndTheGameGoesOn) {
  TempFolder folder(L"e2e_版");
  GameProcess game(folder.Path());
  HWND strip = game.WaitForStrip();
  ASSERT_NE(strip, nullptr) << "no shaped game window appeared";

  const auto pressEnter = [](HWND) { Xdotool(L"key Return"); };
  const struct {
    const char* name;
    bool gameRuns;  // started with a click on "Click!" before the box opens
    std::function<void(HWND box)> close;
  } closings[] = {
      {"Enter", false, pressEnter},
      {"a click on OK", false,
       [](HWND box) {
         POINT ok{231, 19};  // the middle of the button, in the box's client area
         ::ClientToScreen(box, &ok);
         Xdotool(L"mousemove " + At(ok.x, ok.y) + L" click 1");
       }},
      {"a click on the caption's close button", false,
       [](HWND box) {
         const POINT close = CloseButtonOf(box);
         ASSERT_GE(close.x, 0) << "no close button in the caption";
         Xdotool(L"mousemove " + At(close.x, close.y) + L" click 1");
       }},
      {"Enter while the game runs", true, pressEnter},
  };
  for (const auto& c : closings) {
    SCOPED_TRACE(c.name);
    if (c.gameRuns) {
      RECT window{};
      ::GetWindowRect(strip, &window);
      Xdotool(L"mousemove " + At(window.left + 20, window.top + 8) + L" click 1");  // "Click!"
      Pause(500ms);
    }
    ASSERT_TRUE(OpenPopupMenu(game, strip)) << "no popup menu";
    ChooseVersion();
    HWND box = WaitForWindow(game, L"TovrelForm", L"バージョン情報", 5s);
    ASSERT_NE(box, nullptr) << "no version box";
    Pause(300ms);

    RECT window{}, client{};
    ::GetWindowRect(box, &window);
    ::GetClientRect(box, &client);
    EXPECT_EQ(client.right, 263);
    EXPECT_EQ(client.bottom, 75);
    EXPECT_LE(std::abs(window.left + window.right - ::GetSystemMetrics(SM_CXSCREEN)), 1);
    EXPECT_LE(std::abs(window.top + window.bottom - ::GetSystemMetrics(SM_CYSCREEN)), 1);
    EXPECT_TRUE(::GetWindowLongPtrW(box, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(ChildTexts(box), std::vector<std::wstring>{L"OK"});
    EXPECT_FALSE(::IsWindowEnabled(strip));
    if (&c == &closings[0]) SaveScreenshot(L"version");

    // Keys follow the pointer: onto the box, where Esc does nothing.
    Xdotool(L"mousemove " + At(window.left + 20, window.bottom - 10) + L" key Escape");
    Pause(500ms);
    EXPECT_TRUE(::IsWindowVisible(box)) << "Esc closed the box";

    c.close(box);
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (::IsWindow(box) && std::chrono::steady_clock::now() < deadline) Pause(50ms);
    EXPECT_FALSE(::IsWindow(box)) << "the box is still open";
    Pause(300ms);
    EXPECT_TRUE(game.Running());
    EXPECT_TRUE(::IsWindowEnabled(strip));
    EXPECT_EQ(::GetForegroundWindow(), strip) << "the game window has the input back";
    if (::IsWindow(box)) ::PostMessageW(box, WM_CLOSE, 0, 0);
  }

  ASSERT_TRUE(OpenPopupMenu(game, strip)) << "no popup menu";
  ChooseEnd();
  ExpectEndsQuietly(game);
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / L"Tovrel.ini"));
}
