// The entry point of the Linux test executables: a configuration folder of their
// own, so that no test reads or writes the player's settings or font cache, then the display as
// the program opens it, then the tests. A death test's child runs this again and
// finds the folder of its parent in the environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/gtk/Loop.h"

namespace {

constexpr char kOwnConfig[] = "TOVREL_TEST_CONFIG_HOME";

// The folder made for this run, or empty when a parent made it.
std::filesystem::path UseOwnConfigFolder() {
  if (const char* inherited = std::getenv(kOwnConfig)) {
    ::setenv("XDG_CONFIG_HOME", inherited, 1);
    ::setenv("XDG_CACHE_HOME", (std::string(inherited) + "/cache").c_str(), 1);
    return {};
  }
  std::string pattern = (std::filesystem::temp_directory_path() / "tovrel_config_XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  ::setenv(kOwnConfig, pattern.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", pattern.c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (pattern + "/cache").c_str(), 1);
  return pattern;
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // A forked child would share the parent's connection to the X server: each death
  // test runs in a fresh process with a connection of its own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Listing the tests (as CTest does to find them) needs no display.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  const std::filesystem::path ownConfig = UseOwnConfigFolder();
  if (!platform::gtk::Start(&argc, &argv)) return 1;
  const int result = RUN_ALL_TESTS();
  if (!ownConfig.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(ownConfig, ignored);
  }
  return result;
}
