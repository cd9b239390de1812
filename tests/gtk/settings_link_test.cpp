// The settings file kept as a symbolic link into the player's own folder, as
// dotfile managers keep it: the game reads the best through the link, and a new
// best replaces the link's target, in the target's folder, while the link stays a
// link.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "menu/frmMenu.h"
#include "platform/Text.h"
#include "tests/GameFixture.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFileBytes;

class LinkedSettings : public testing_support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    fs::create_symlink(Target(), SettingsFile());
    testing_support::WriteFileBytes(Target(), "[DATA]\r\nHIGHSCORE=500\r\n");
  }

  fs::path Target() const { return dotfiles_.Path() / "Tovrel.ini"; }

  // The settings files in both folders besides the link and its target.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> left;
    for (const fs::path& folder : {dotfiles_.Path(), SettingsFile().parent_path()}) {
      for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        const bool settings = name.find("Tovrel.ini") != std::string::npos;
        if (settings && entry.path() != Target() && entry.path() != SettingsFile()) {
          left.push_back(entry.path().string());
        }
      }
    }
    return left;
  }

  testing_support::TempFolder dotfiles_{L"dotfiles"};
};

TEST_F(LinkedSettings, TheBestIsReadThroughTheLink) {
  Form1& game = StartGame();
  EXPECT_EQ(game.HighScore, 500);
  EXPECT_EQ(frmMenu::Instance().hs.Caption(), L"500");
}

TEST_F(LinkedSettings, ALossBelowTheStoredBestIsNoNewBest) {
  LoseWith(StartGame(), 300);
  EXPECT_EQ(script_.messages, std::vector<std::wstring>{L"負け！"});
  EXPECT_EQ(ReadFileBytes(Target()), "[DATA]\r\nHIGHSCORE=500\r\n");
}

TEST_F(LinkedSettings, ANewBestReplacesTheTargetAndTheLinkStaysALink) {
  LoseWith(StartGame(), 900);
  EXPECT_EQ(script_.messages,
            (std::vector<std::wstring>{L"負け！", L"ハイスコア登録！（900）"}));
  ASSERT_TRUE(fs::is_symlink(SettingsFile())) << "the link was replaced by a file";
  EXPECT_EQ(fs::read_symlink(SettingsFile()), Target());
  EXPECT_EQ(ReadFileBytes(Target()), "[DATA]\r\nHIGHSCORE=900\r\n");
  EXPECT_EQ(Leftovers(), std::vector<std::string>{}) << "a temporary file was left behind";
  EXPECT_EQ(StartGame().HighScore, 900) << "the next start finds the stored best";
}

}  // namespace
