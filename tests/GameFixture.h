#pragma once
// A fresh game window per test, with the platform's seams scripted and the settings
// file of the test executable under the test's control.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "game/Form1.h"
#include "game/Module1.h"
#include "platform/App.h"
#include "tests/TestSupport.h"

namespace testing_support {

class GameTest : public ::testing::Test {
 protected:
  // The settings file that the game under test reads and writes.
  static std::filesystem::path SettingsFile() { return GameSettingsFile(); }

  void SetUp() override { std::filesystem::remove(SettingsFile()); }
  void TearDown() override {
    form_.reset();
    std::filesystem::remove(SettingsFile());
  }

  // Starts a new game window, optionally with a stored high-score text.
  Form1& StartGame(const char* storedHighScore = nullptr) {
    if (storedHighScore != nullptr) {
      WriteFileBytes(SettingsFile(), std::string("[DATA]\r\nHIGHSCORE=") + storedHighScore + "\r\n");
    }
    form_.reset();
    form_ = std::make_unique<Form1>();
    form_->Load();
    return *form_;
  }

  // Ends a running game with `score`: an enemy hand reaches cell 1 on the next
  // tick. Records only that tick's messages, and checks that the program ends.
  void LoseWith(Form1& game, std::int32_t score) {
    game.Timer1.SetEnabled(false);
    game.PlayMode = L"";
    game.Score = score;
    Module1::EnemyRow[1] = Module1::kScissors;
    script_.messages.clear();
    const int endsBefore = script_.ends;
    EXPECT_THROW(game.GameTick(), ProgramEnded);
    EXPECT_EQ(script_.ends, endsBefore + 1) << "the program ends";
  }

  ScriptedPlatform script_;
  std::unique_ptr<Form1> form_;
};

}  // namespace testing_support
