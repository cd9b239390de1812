// Two copies of the game losing at nearly the same time, each with a new best: the
// higher best stays in the settings file, and only a best that was stored is
// announced. The other copy is a writer stopped just before its rename, holding
// the settings file's lock; the game's store has to wait for it and read the file
// again.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/Text.h"
#include "tests/GameFixture.h"
#include "tests/gtk/StoppedWriter.h"

namespace {

using testing_support::ReadFileBytes;

class TwoGamesLosing : public testing_support::GameTest {};

TEST_F(TwoGamesLosing, TheHigherBestStays) {
  const struct {
    const char* name;
    int other;  // the best the other copy is storing
    int score;  // this game's
    std::vector<std::wstring> messages;
    int stays;
  } cases[] = {
      {"this game's best is higher", 50, 100, {L"負け！", L"ハイスコア登録！（100）"}, 100},
      {"the other copy's best is higher", 100, 50, {L"負け！"}, 100},
      {"both the same", 70, 70, {L"負け！"}, 70},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Form1& game = StartGame("10");
    testing_support::StoppedWriter other(SettingsFile().wstring(), platform::ToText(c.other));
    // Lets the other copy rename once this game waits for it (or, should it not
    // wait, after a while, so that the fault shows as a lost best).
    std::thread release([&other] {
      testing_support::WaitUntil([] { return testing_support::WaitsForALock(::getpid()); },
                                 std::chrono::seconds(10));
      other.GoOn();
    });
    LoseWith(game, c.score);
    release.join();
    const int status = other.Finish();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other copy's store";
    EXPECT_EQ(script_.messages, c.messages);
    EXPECT_EQ(ReadFileBytes(SettingsFile()),
              "[DATA]\r\nHIGHSCORE=" + std::to_string(c.stays) + "\r\n");
  }
}

}  // namespace
