// Start-up, level set-up and board drawing of the game window.
#include <gtest/gtest.h>

#include <optional>

#include "game/Form1.h"
#include "game/Module1.h"
#include "menu/frmMenu.h"
#include "platform/User.h"
#include "rgn/frm_RGN_Picture.h"
#include "rgn/mod_RGN_Proc.h"
#include "tests/GameFixture.h"

using Module1::EnemyRow;
using Module1::PlayerRow;
using Module1::ViewRow;
using testing_support::GameTest;
using testing_support::PixelAt;
using testing_support::WindowRegionPixels;
namespace vk = platform::user::VirtualKey;

namespace {

// Starts the game through the shared fixture and checks three things: the state it starts in, the
// menu and docking set up around it, and what a drawing pass leaves behind. The two hand rows are
// global arrays that the drawing adds up into a third row of codes, and the window's region is
// built from the pictures for those codes. The tests therefore change the rows or the game's
// fields first, call the level set-up or the drawing, and then read back codes, caption and region
// pixels.
class StartUp : public GameTest {};
class Board : public GameTest {};

}  // namespace

TEST_F(StartUp, WithoutSettingsFileTheFirstLevelWaits) {
  script_.randoms = {0.0, 0.34, 0.67, 0.99, 0.5};
  Form1& game = StartGame();

  EXPECT_EQ(game.OriginX, 0);
  EXPECT_EQ(game.OriginY, 0);
  EXPECT_EQ(game.PlayMode, L"wt");
  EXPECT_EQ(game.ChosenHand, 0);
  EXPECT_EQ(game.StepCounter, 0);
  EXPECT_EQ(game.SpeedCounter, 0);
  EXPECT_EQ(game.StepPeriod, 30);
  EXPECT_EQ(game.LevelPeriod, 30);
  EXPECT_EQ(game.EnemyCount, 5);
  EXPECT_EQ(game.Level, 1);
  EXPECT_EQ(game.PendingHand, 0);
  EXPECT_EQ(game.Score, 0);
  EXPECT_EQ(game.Combo, 0);
  EXPECT_EQ(game.ClashCell, 0);
  EXPECT_EQ(game.HighScore, 0);
  EXPECT_EQ(game.KeyCooldown, 0);
  EXPECT_TRUE(game.Timer1.Enabled());
  EXPECT_EQ(game.Label1.Caption(), L"Click!");
  EXPECT_EQ(game.Label1.Left(), 60);
  EXPECT_EQ(game.Label1.Top(), 60);

  // The hands are dealt in ascending cells from the random numbers.
  const float dealt[] = {1, 2, 3, 3, 2};
  for (int i = 0; i <= 30; ++i) {
    EXPECT_EQ(PlayerRow[i], 0) << i;
    EXPECT_EQ(EnemyRow[i], i >= 26 ? dealt[i - 26] : 0) << i;
    EXPECT_EQ(ViewRow[i], i >= 26 ? dealt[i - 26] + 3 : 0) << i;
  }
}

// Start-up reads both polls once, which uses up the presses made before it: a tap
// of the space bar neither starts the game nor, with an arrow, queues a hand later.
TEST_F(StartUp, KeysTappedBeforeTheStartAreForgotten) {
  script_.pressedOnce = {vk::Space, vk::Left};
  Form1& game = StartGame();
  script_.foreground = game.hwnd();
  game.Timer1.SetEnabled(false);
  game.Timer1_Timer();
  EXPECT_EQ(game.PlayMode, PlayModes::Waiting) << "the space bar tapped before the start";
  game.Label1_Click();
  game.Timer1.SetEnabled(false);
  game.GameTick();
  EXPECT_EQ(game.PlayMode, L"") << "the left arrow tapped before the start";
  EXPECT_EQ(game.ChosenHand, 0);
}

TEST_F(StartUp, TheStripIsDockedAtTheWorkAreasBottomLeft) {
  Form1& game = StartGame();
  EXPECT_EQ(game.Left(), mod_RGN_Proc::WorkAreaLeft());
  // Sizes are in twips, 15 to a pixel here: 31 cells of 240 make 7440, or 496 pixels, and the
  // height of 840 makes 56.
  EXPECT_EQ(game.Width(), 31 * 240);
  EXPECT_EQ(game.Height(), 840);
  EXPECT_EQ(game.Top(), mod_RGN_Proc::WorkAreaHeight() - 840);
  const testing_support::ScreenRect window = testing_support::WindowRect(game.hwnd());
  EXPECT_EQ(window.left, testing_support::WorkArea().left);
  EXPECT_LE(window.bottom, testing_support::WorkArea().bottom);
  EXPECT_EQ(window.right - window.left, 496);
  EXPECT_EQ(window.bottom - window.top, 56);
  // Panel, three buttons and five enemy hands.
  EXPECT_EQ(WindowRegionPixels(game.hwnd()).size(), 2780u);
}

TEST_F(StartUp, MenuFormCarriesTheStoredHighScore) {
  StartGame("1234");
  frmMenu& menu = frmMenu::Instance();
  ASSERT_TRUE(menu.IsLoaded());
  EXPECT_FALSE(testing_support::WindowVisible(menu.hwnd()));
  ASSERT_NE(menu.mpop.SubmenuHandle(), platform::MenuHandle{});
  const auto popup = testing_support::MenuEntries(menu.mpop.SubmenuHandle());
  // Ends the test on a wrong count, so the indexing below stays within the list.
  ASSERT_EQ(popup.size(), 5u);
  EXPECT_EQ(popup[0].caption, L"ﾊｲｽｺｱ");
  EXPECT_TRUE(popup[1].separator);
  EXPECT_EQ(popup[2].caption, L"バージョン情報");
  EXPECT_TRUE(popup[3].separator);
  EXPECT_EQ(popup[4].caption, L"終了");
  const auto highScore = testing_support::MenuEntries(popup[0].submenu);
  ASSERT_EQ(highScore.size(), 1u);
  EXPECT_EQ(highScore[0].caption, L"1234");
  // The form's own item and the native menu entry must both carry the score.
  EXPECT_EQ(menu.hs.Caption(), L"1234");
}

// The same in a German locale, whose decimal mark is a comma: "13.5" still reads as
// thirteen and a half.
TEST_F(StartUp, StoredHighScoreIsReadAsARoundedNumberInAnyLocale) {
  // Halves round to the even neighbour: 12.5 gives 12, but 13.5 gives 14. Text after a leading
  // number is ignored, and text without one reads as 0.
  const struct {
    const char* stored;
    std::int32_t highScore;
    const wchar_t* caption;
  } cases[] = {
      {"250", 250, L"250"},          {"12.5", 12, L"12"},  {"13.5", 14, L"14"},
      {"7abc", 7, L"7"},             {"abc", 0, L"0"},     {"", 0, L"0"},
      {"  -40 ", -40, L"-40"},       {"2.5e2", 250, L"250"}, {"-1.35e1", -14, L"-14"},
      // Beyond 32 bits the score saturates at the range's limits.
      {"99999999999", 2147483647, L"2147483647"},
      {"-99999999999", -2147483647 - 1, L"-2147483648"},
      {"1e400", 2147483647, L"2147483647"},
  };
  for (const bool comma : {false, true}) {
    // Filled only in the second pass and destroyed at the end of that pass, so the first one runs
    // in the locale already set.
    std::optional<testing_support::CommaDecimalLocale> locale;
    if (comma) {
      locale.emplace();
      ASSERT_TRUE(locale->Active()) << testing_support::kCommaDecimalLocale << " is not installed";
    }
    for (const auto& c : cases) {
      Form1& game = StartGame(c.stored);
      EXPECT_EQ(game.HighScore, c.highScore) << c.stored << (comma ? " (comma locale)" : "");
      EXPECT_EQ(frmMenu::Instance().hs.Caption(), c.caption)
          << c.stored << (comma ? " (comma locale)" : "");
    }
  }
}

TEST_F(Board, CellsShowTheirCodesAndBurstsShowOnce) {
  Form1& game = StartGame();
  // Start-up has already dealt enemies into the last cells; they would add to the region's pixel
  // count.
  for (int i = 0; i <= 30; ++i) PlayerRow[i] = EnemyRow[i] = 0;
  PlayerRow[1] = 1;                     // player rock
  PlayerRow[2] = 7;                     // a burst mark
  EnemyRow[4] = 1;                      // enemy rock
  PlayerRow[6] = 1, EnemyRow[6] = 1;    // rock on rock: code 5
  PlayerRow[8] = 3, EnemyRow[8] = 3;    // paper on paper: code 9, not drawn
  EnemyRow[10] = 2;                     // the cell between two enemies stays empty
  EnemyRow[12] = 3;
  game.DrawBoard();

  // Each code is the player's value plus, where there is an enemy, the enemy's value and 3. Rock
  // on rock is 1 + 4 = 5, the same code as the lone enemy 2 in cell 10.
  const float codes[] = {0, 1, 7, 0, 4, 0, 5, 0, 9, 0, 5, 0, 6};
  for (int i = 0; i < 13; ++i) EXPECT_EQ(ViewRow[i], codes[i]) << i;
  EXPECT_EQ(PlayerRow[2], 0);  // cleared once drawn

  const auto window = WindowRegionPixels(game.hwnd());
  // The five full shapes are in cells 1, 4, 6, 10 and 12; the burst in cell 2 adds 87 pixels.
  EXPECT_EQ(window.size(), 764u + 3 * 252u + 87u + 5 * 252u);
  EXPECT_FALSE(window.count({8 * 16 + 8, 48}));  // code 9: no shape
  EXPECT_FALSE(window.count({11 * 16 + 8, 48}));
  const auto& picture5 = frm_RGN_Picture::Instance().pPicture(5);
  // Cells are 16 pixels wide and their pictures start at y = 40, so this compares the middle of
  // cell 6 with the same point of the picture.
  EXPECT_EQ(PixelAt(game.hdc(), 6 * 16 + 8, 40 + 8), PixelAt(picture5, 8, 8));

  game.DrawBoard();
  EXPECT_EQ(ViewRow[2], 0);  // the burst was shown by one drawing only
}

TEST_F(Board, LabelShowsTheLastSixDigitsOfTheScore) {
  Form1& game = StartGame();
  const struct {
    std::int32_t score;
    const wchar_t* text;
  } cases[] = {{0, L"000000"}, {120, L"000120"}, {999999, L"999999"}, {1234567, L"234567"}};
  // The score is padded with zeros to six digits, and higher digits drop out of the caption only:
  // 1234567 shows as 234567.
  for (const auto& c : cases) {
    game.Score = c.score;
    game.DrawBoard();
    EXPECT_EQ(game.Label1.Caption(), c.text);
  }
}

TEST_F(Board, ThirtyOneEnemiesFillTheWholeRow) {
  Form1& game = StartGame();
  // The count must be in place before the set-up, which deals that many hands. With 31 the first
  // one lands in cell 0, the row's lower limit.
  game.EnemyCount = 31;
  game.SetupLevel();
  for (int i = 0; i <= 30; ++i) {
    // No random numbers are scripted here, so only the range of a hand is checked.
    EXPECT_GE(EnemyRow[i], 1) << i;
    EXPECT_LE(EnemyRow[i], 3) << i;
  }
  EXPECT_EQ(WindowRegionPixels(game.hwnd()).size(), 764u + 3 * 252u + 31 * 252u);
}
