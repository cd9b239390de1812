// The end of the program inside a loop nested in a handler of the main loop: the
// popup menu's, a message box's and the version box's. The end is scripted to
// throw; it must reach the caller of the main loop through every loop, none of
// which may be left counted as running, and the strip takes input afterwards.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "game/Form1.h"
#include "menu/frmMenu.h"
#include "menu/frm_Version.h"
#include "platform/App.h"
#include "platform/MsgBox.h"
#include "platform/Script.h"
#include "tests/GameFixture.h"

namespace {

using namespace std::chrono_literals;
using testing_support::Button;

class NestedEnd : public testing_support::GameTest {
 protected:
  Form1& ShownGame() {
    Form1& game = StartGame();
    game.Timer1.SetEnabled(false);
    game.Show();  // GTK gives input to shown windows only
    return game;
  }
};

}  // namespace

TEST_F(NestedEnd, ReachesTheMainLoopsCallerThroughEveryNestedLoop) {
  const struct {
    const char* name;
    std::function<void(Form1&)> open;  // from a timer event of the main loop
    std::function<bool()> shown;
  } cases[] = {
      {"the popup menu",
       [](Form1& game) { testing_support::PostPress(game.hwnd(), Button::Right, 20, 20); },
       [] { return testing_support::PopupMenuShown(); }},
      {"a message box",
       [](Form1&) {
         platform::script::SetMessageBoxes(nullptr);  // a real box with its own loop
         platform::MsgBox(L"Tovrel");
       },
       [] { return testing_support::MessageBoxShown(); }},
      {"the version box", [](Form1&) { frmMenu::Instance().mver_Click(); },
       [] { return frm_Version::Instance().IsLoaded(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Form1& game = ShownGame();
    const int endsBefore = script_.ends;
    bool opened = false;
    bool closeRequested = false;
    testing_support::LoopTimer opener(10ms, [&](int) {
      if (opened) return;
      opened = true;
      c.open(game);
    });
    // The close request of the strip ends the program (its QueryUnload); it comes
    // from inside the nested loop, once that loop shows what it opened. A loop that
    // never shows is asked too, after a few seconds, so that a fault fails the test.
    testing_support::LoopTimer closer(10ms, [&](int tick) {
      if (closeRequested || !opened || (!c.shown() && tick < 500)) return;
      closeRequested = true;
      testing_support::RequestClose(game.hwnd());
    });
    EXPECT_THROW(platform::App::Run(), testing_support::ProgramEnded);
    opener.Stop();
    closer.Stop();
    script_.messages.clear();
    platform::script::SetMessageBoxes(
        [this](const std::wstring& text) { script_.messages.push_back(text); });

    EXPECT_TRUE(closeRequested);
    EXPECT_EQ(script_.ends, endsBefore + 1);
    EXPECT_TRUE(testing_support::EventLoopsAtRest());
    EXPECT_FALSE(testing_support::PopupMenuShown());
    EXPECT_FALSE(testing_support::MessageBoxShown());
    EXPECT_FALSE(frm_Version::Instance().IsLoaded());

    // Input reaches the strip through the program's event servicing again.
    game.PlayMode = L"";
    testing_support::PostPress(game.hwnd(), Button::Left, 40, 20);  // the paper button
    platform::App::DoEvents();
    EXPECT_EQ(game.PlayMode, L"add");
    EXPECT_EQ(game.ChosenHand, 3);
  }
}
