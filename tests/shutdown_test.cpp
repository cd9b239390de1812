// Ending the program from its menu and by close requests, whatever the game is
// doing. Each case runs the real game in a child process of its own (a death test),
// where the end of the program exits with an exit code of its own: the child must
// end that way, show no message box and leave the settings file as it was.
#include <gtest/gtest.h>

#include "platform/win32/Native.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "game/Form1.h"
#include "menu/frmMenu.h"
#include "menu/frm_Version.h"
#include "platform/App.h"
#include "platform/Script.h"
#include "tests/TestSupport.h"

namespace {

// Exit codes of the child. A crash, such as the stack overflow of endless
// recursion, ends a process under Wine with exit code 0, so the end has its own.
constexpr int kEnded = 42;
constexpr int kShowedMessageBox = 3;

HWND WindowOf(platform::Form& form) { return platform::win32::ToHwnd(form.hwnd()); }

// What choosing an item of the open popup menu does: the menu hands back the item's
// command, which the menu tree dispatches to the item's click handler.
void Choose(const std::wstring& caption) {
  platform::MenuItem& menu = frmMenu::Instance().mpop;
  HMENU native = platform::win32::ToHmenu(menu.SubmenuHandle());
  for (int i = 0; i < ::GetMenuItemCount(native); ++i) {
    wchar_t text[64] = {};
    ::GetMenuStringW(native, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
    if (caption == text) {
      menu.Dispatch(static_cast<int>(::GetMenuItemID(native, i)));
      return;
    }
  }
}

// Once the popup menu is open: the keys that choose "終了" (the third item), typed
// while a timer event services pending events, as every drawing of the board does.
void CALLBACK ChooseEndWhileATimerEventRuns(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND menu = ::FindWindowW(L"#32768", nullptr);
  if (menu == nullptr || !::IsWindowVisible(menu)) return;
  ::KillTimer(nullptr, timer);
  for (WORD key : {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}) testing_support::PressKey(key);
  platform::App::DoEvents();
}

// A real press of the right button on the strip, which opens the popup menu.
void RightPressOnTheStrip() {
  HWND strip = WindowOf(Form1::Instance());
  ::PostMessageW(strip, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 24));
  ::PostMessageW(strip, WM_RBUTTONUP, 0, MAKELPARAM(10, 24));
  platform::App::DoEvents();
}

// Closes the game window once the version box is up, from inside the box's loop.
void CALLBACK CloseGameWhenBoxIsUp(HWND, UINT, UINT_PTR, DWORD) {
  if (frm_Version::Instance().IsLoaded()) ::SendMessageW(WindowOf(Form1::Instance()), WM_CLOSE, 0, 0);
}

// Starts the game, lets it run, puts it into playMode and makes the request. Only
// the end of the program may stop this; a message box ends the child at once with
// its own exit code and its text on the error output.
void PlayThenRequest(const wchar_t* playMode, const std::function<void()>& request) {
  platform::script::SetEnd([] { ::ExitProcess(kEnded); });
  platform::script::SetMessageBoxes([](const std::wstring& text) {
    std::string utf8(text.size() * 3 + 1, '\0');
    utf8.resize(::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                      utf8.data(), static_cast<int>(utf8.size()), nullptr,
                                      nullptr));
    std::fprintf(stderr, "message box: %s\n", utf8.c_str());
    std::fflush(stderr);
    ::ExitProcess(kShowedMessageBox);
  });
  Form1& game = Form1::Instance();
  game.Show();
  game.PlayMode = L"";
  testing_support::PumpMessagesFor(std::chrono::milliseconds(300));
  game.PlayMode = playMode;
  request();
}

class Shutdown : public ::testing::Test {
 protected:
  static std::filesystem::path SettingsFile() {
    return std::filesystem::path(platform::App::Path()) / (platform::App::EXEName() + L".ini");
  }
  void SetUp() override { testing_support::WriteFileBytes(SettingsFile(), kStored); }
  void TearDown() override { std::filesystem::remove(SettingsFile()); }

  static constexpr char kStored[] = "[DATA]\r\nHIGHSCORE=4321\r\n";
};

}  // namespace

TEST_F(Shutdown, EveryCloseRequestEndsTheProgramQuietly) {
  const auto closeGame = [] { ::SendMessageW(WindowOf(Form1::Instance()), WM_CLOSE, 0, 0); };
  const struct {
    const char* name;
    const wchar_t* playMode;
    std::function<void()> request;
  } cases[] = {
      {"終了 while waiting for the start", L"wt", [] { Choose(L"終了"); }},
      {"終了 while the game runs", L"", [] { Choose(L"終了"); }},
      {"終了 while a hand waits to be queued", L"add", [] { Choose(L"終了"); }},
      {"終了 while a volley flies", L"move", [] { Choose(L"終了"); }},
      {"終了 with the keyboard while timer events run", L"",
       [] {
         ::SetTimer(nullptr, 0, 50, &ChooseEndWhileATimerEventRuns);
         RightPressOnTheStrip();
       }},
      {"close request to the game window", L"", closeGame},
      {"close request to the menu form", L"",
       [] { ::SendMessageW(WindowOf(frmMenu::Instance()), WM_CLOSE, 0, 0); }},
      {"close request to the game window with the version box open", L"",
       [] {
         ::SetTimer(nullptr, 0, 100, &CloseGameWhenBoxIsUp);
         Choose(L"バージョン情報");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(PlayThenRequest(c.playMode, c.request), ::testing::ExitedWithCode(kEnded), "");
    EXPECT_EQ(testing_support::ReadFileBytes(SettingsFile()), kStored);
  }
}

// Choosing the high score itself changes nothing: the game goes on.
TEST_F(Shutdown, ChoosingTheHighScoreDoesNothing) {
  testing_support::ScriptedPlatform script;
  Form1& game = Form1::Instance();
  game.Show();
  frmMenu& menu = frmMenu::Instance();
  HMENU scores = platform::win32::ToHmenu(menu.mhs.SubmenuHandle());
  ASSERT_EQ(::GetMenuItemCount(scores), 1);
  menu.mpop.Dispatch(static_cast<int>(::GetMenuItemID(scores, 0)));
  testing_support::PumpMessagesFor(std::chrono::milliseconds(100));
  EXPECT_EQ(script.ends, 0);
  EXPECT_TRUE(script.messages.empty());
  EXPECT_TRUE(game.IsLoaded());
  EXPECT_TRUE(menu.IsLoaded());
  EXPECT_EQ(game.PlayMode, L"wt");
  EXPECT_EQ(testing_support::ReadFileBytes(SettingsFile()), kStored);
}
