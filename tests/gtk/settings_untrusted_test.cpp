// Settings files that the game reads but never replaces: one that another user
// could move (it lies behind a link in a folder everybody may write) and one far
// larger than any settings file the game writes. A best in the first counts; the
// second reads as no file. Either way a new best is reported as not stored, and
// the file stays as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "menu/frmMenu.h"
#include "platform/ProfileText.h"
#include "tests/GameFixture.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

class SettingsNotReplaced : public testing_support::GameTest {
 protected:
  std::wstring NotStored() const {
    return L"ハイスコアを保存できませんでした。\n保存先: " + SettingsFile().wstring();
  }
  testing_support::TempFolder shared_{L"shared"};
};

TEST_F(SettingsNotReplaced, AFileInAFolderEverybodyWritesIsReadButNotReplaced) {
  ASSERT_EQ(::chmod(shared_.Path().c_str(), 0777), 0);
  const fs::path target = shared_.Path() / "Tovrel.ini";
  WriteFileBytes(target, "[DATA]\r\nHIGHSCORE=500\r\n");
  fs::create_symlink(target, SettingsFile());

  Form1& game = StartGame();
  EXPECT_EQ(game.HighScore, 500) << "a best is a best";
  LoseWith(game, 900);
  EXPECT_EQ(script_.messages, (std::vector<std::wstring>{L"負け！", NotStored()}));
  EXPECT_EQ(ReadFileBytes(target), "[DATA]\r\nHIGHSCORE=500\r\n");
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(shared_.Path()), {}),
            std::vector<fs::path>{target});

  LoseWith(StartGame(), 400);
  EXPECT_EQ(script_.messages, std::vector<std::wstring>{L"負け！"})
      << "a loss below the best there stores nothing and reports nothing";
}

TEST_F(SettingsNotReplaced, AHugeFileReadsAsNoneAndIsNotRewritten) {
  WriteFileBytes(SettingsFile(), "[DATA]\r\nHIGHSCORE=500\r\n");
  fs::resize_file(SettingsFile(), platform::profile::kLargestProfileFile + 1);
  struct stat before {};
  ASSERT_EQ(::stat(SettingsFile().c_str(), &before), 0);

  Form1& game = StartGame();
  EXPECT_EQ(game.HighScore, 0);
  EXPECT_EQ(frmMenu::Instance().hs.Caption(), L"0");
  EXPECT_EQ(game.Label1.Caption(), L"Click!") << "the game starts as with no file";
  LoseWith(game, 900);
  EXPECT_EQ(script_.messages, (std::vector<std::wstring>{L"負け！", NotStored()}));
  struct stat after {};
  ASSERT_EQ(::stat(SettingsFile().c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
  EXPECT_EQ(after.st_size, before.st_size);
  EXPECT_EQ(after.st_blocks, before.st_blocks) << "the sparse file was filled in";
}

}  // namespace
