// Ending the program from its menu and by close requests, whatever the game is
// doing. Each case runs the real game in a child process of its own (a death test),
// where the end of the program exits with an exit code of its own: the child must
// end that way, show no message box and leave the settings file as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "game/Form1.h"
#include "menu/frmMenu.h"
#include "menu/frm_Version.h"
#include "platform/App.h"
#include "platform/Script.h"
#include "platform/Text.h"
#include "platform/User.h"
#include "tests/TestSupport.h"

namespace {

using namespace std::chrono_literals;

// Exit codes of the child. A crash, such as the stack overflow of endless
// recursion, ends a process under Wine with exit code 0, so the end has its own.
constexpr int kEnded = 42;
constexpr int kShowedMessageBox = 3;

// What choosing an item of the open popup menu does: the menu hands back the item's
// command, which the menu tree dispatches to the item's click handler.
void Choose(const std::wstring& caption) {
  platform::MenuItem& menu = frmMenu::Instance().mpop;
  for (const auto& entry : testing_support::MenuEntries(menu.SubmenuHandle())) {
    if (entry.caption == caption) {
      menu.Dispatch(entry.commandId);
      return;
    }
  }
}

// Steps run by timer events inside whatever loop runs; they live until the child
// ends.
void WhileLoopsRun(std::chrono::milliseconds interval, std::function<void(int)> step) {
  new testing_support::LoopTimer(interval, std::move(step));
}

// Once the popup menu is open: the keys that choose "終了" (the third item), typed
// while a timer event services pending events, as every drawing of the board does.
void ChooseEndWhileATimerEventRuns() {
  auto typed = std::make_shared<bool>(false);
  WhileLoopsRun(50ms, [typed](int) {
    if (*typed || !testing_support::PopupMenuShown()) return;
    *typed = true;
    namespace vk = platform::user::VirtualKey;
    for (int key : {vk::Down, vk::Down, vk::Down, testing_support::Key::Return}) {
      testing_support::PressKey(key);
    }
    platform::App::DoEvents();
  });
}

// A real press of the right button on the strip, which opens the popup menu.
void RightPressOnTheStrip() {
  testing_support::PostPress(Form1::Instance().hwnd(), testing_support::Button::Right, 10, 24);
  platform::App::DoEvents();
}

// Closes the game window once the version box is up, from inside the box's loop.
void CloseGameWhenBoxIsUp() {
  WhileLoopsRun(100ms, [](int) {
    if (frm_Version::Instance().IsLoaded()) testing_support::RequestClose(Form1::Instance().hwnd());
  });
}

// Starts the game, lets it run, puts it into playMode and makes the request. Only
// the end of the program may stop this; a message box ends the child at once with
// its own exit code and its text on the error output.
void PlayThenRequest(const wchar_t* playMode, const std::function<void()>& request) {
  platform::script::SetEnd([] { std::_Exit(kEnded); });
  platform::script::SetMessageBoxes([](const std::wstring& text) {
    std::fprintf(stderr, "message box: %s\n", platform::ToUtf8(text).c_str());
    std::fflush(stderr);
    std::_Exit(kShowedMessageBox);
  });
  Form1& game = Form1::Instance();
  game.Show();
  game.PlayMode = L"";
  testing_support::PumpMessagesFor(300ms);
  game.PlayMode = playMode;
  request();
}

class Shutdown : public ::testing::Test {
 protected:
  static std::filesystem::path SettingsFile() { return testing_support::GameSettingsFile(); }
  void SetUp() override { testing_support::WriteFileBytes(SettingsFile(), kStored); }
  void TearDown() override { std::filesystem::remove(SettingsFile()); }

  static constexpr char kStored[] = "[DATA]\r\nHIGHSCORE=4321\r\n";
};

}  // namespace

TEST_F(Shutdown, EveryCloseRequestEndsTheProgramQuietly) {
  const auto closeGame = [] { testing_support::RequestClose(Form1::Instance().hwnd()); };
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
         ChooseEndWhileATimerEventRuns();
         RightPressOnTheStrip();
       }},
      {"close request to the game window", L"", closeGame},
      {"close request to the menu form", L"",
       [] { testing_support::RequestClose(frmMenu::Instance().hwnd()); }},
      {"close request to the game window with the version box open", L"",
       [] {
         CloseGameWhenBoxIsUp();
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
  const auto scores = testing_support::MenuEntries(menu.mhs.SubmenuHandle());
  ASSERT_EQ(scores.size(), 1u);
  menu.mpop.Dispatch(scores[0].commandId);
  testing_support::PumpMessagesFor(100ms);
  EXPECT_EQ(script.ends, 0);
  EXPECT_TRUE(script.messages.empty());
  EXPECT_TRUE(game.IsLoaded());
  EXPECT_TRUE(menu.IsLoaded());
  EXPECT_EQ(game.PlayMode, L"wt");
  EXPECT_EQ(testing_support::ReadFileBytes(SettingsFile()), kStored);
}
