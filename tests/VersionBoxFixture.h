#pragma once
// The version box over a stand-in for the game window, for the version box's tests
// of both platforms and those of Windows alone.
#include <gtest/gtest.h>

#include <chrono>

#include "menu/frm_Version.h"
#include "platform/Form.h"
#include "tests/TestSupport.h"

namespace testing_support {

class VersionBox : public ::testing::Test {
 protected:
  void SetUp() override {
    game_.Show();
    GiveInputTo(game_.hwnd());
    PumpMessagesFor(std::chrono::milliseconds(100));
  }
  void TearDown() override { frm_Version::Instance().Unload(); }

  // A second loaded form stands in for the game window: the open box keeps it from
  // the input, and it keeps the program's list of forms from running empty when the
  // box unloads.
  static platform::FormDesign GameWindowStandIn() {
    platform::FormDesign design;
    design.name = L"StandIn";
    design.left = 0;
    design.top = 0;
    design.clientWidth = 1500;
    design.clientHeight = 600;
    return design;
  }

  platform::Form game_{GameWindowStandIn()};
};

}  // namespace testing_support
