// Where the settings file lies when the environment names the configuration folder
// oddly: a relative XDG_CONFIG_HOME is ignored, and folder names that are not UTF-8
// are used byte for byte. The game's own reading and writing of the best score go
// to the real file system in a temporary home.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/App.h"
#include "rgn/mod_RGN_Proc.h"
#include "tests/TestSupport.h"
#include "tests/gtk/EnvironmentValue.h"

namespace {

namespace fs = std::filesystem;

using testing_support::EnvironmentValue;

// A temporary folder that is also the current folder while the test runs, so that
// a relative settings path would show up inside it.
class SettingsFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tovrel_home_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    previous_ = fs::current_path();
    fs::current_path(root_);
  }
  void TearDown() override {
    fs::current_path(previous_);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // Everything below the root, in bytes, for the messages.
  std::string Listing() const {
    std::string listing;
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
      listing += entry.path().native().substr(root_.native().size()) + "\n";
    }
    return listing;
  }

  fs::path root_;
  fs::path previous_;
};

constexpr char kNotUtf8[] = "\xff\xfe-\xe3\x81";  // stray bytes and a cut-off character

TEST_F(SettingsFolder, OddEnvironmentsStillReadAndWriteTheFileInTheHome) {
  const std::string root = root_.native();
  const struct {
    const char* what;
    std::optional<std::string> home, configHome;
    std::string expectedFile;  // below the root
  } cases[] = {
      {"a relative XDG_CONFIG_HOME", root + "/home", "rel/cfg", "/home/.config/tovrel/Tovrel.ini"},
      {"an empty XDG_CONFIG_HOME", root + "/home", "", "/home/.config/tovrel/Tovrel.ini"},
      {"a HOME that is not UTF-8", root + "/" + kNotUtf8, std::nullopt,
       std::string("/") + kNotUtf8 + "/.config/tovrel/Tovrel.ini"},
      {"an XDG_CONFIG_HOME that is not UTF-8", root + "/home", root + "/cfg" + kNotUtf8,
       std::string("/cfg") + kNotUtf8 + "/tovrel/Tovrel.ini"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EnvironmentValue home("HOME", c.home);
    EnvironmentValue configHome("XDG_CONFIG_HOME", c.configHome);

    EXPECT_EQ(mod_RGN_Proc::ReadIniValue(L"DATA", L"HIGHSCORE"), L"") << "no file yet";
    ASSERT_TRUE(mod_RGN_Proc::WriteIniValue(L"DATA", L"HIGHSCORE", L"4321"));
    const fs::path expected = root + c.expectedFile;
    EXPECT_EQ(testing_support::ReadFileBytes(expected), "[DATA]\r\nHIGHSCORE=4321\r\n")
        << "written elsewhere; the folder holds:\n" << Listing();
    EXPECT_EQ(mod_RGN_Proc::ReadIniValue(L"DATA", L"HIGHSCORE"), L"4321");
    EXPECT_FALSE(fs::exists(root_ / "rel")) << "a relative folder was used";
    EXPECT_EQ(platform::App::SettingsFolder().front(), L'/');

    std::error_code ignored;
    fs::remove_all(expected.parent_path(), ignored);
  }
  EXPECT_FALSE(fs::exists("/tovrel/Tovrel.ini"));
}

}  // namespace
