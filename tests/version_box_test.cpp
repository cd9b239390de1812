// The version box as the player meets it: loaded hidden and centred with its
// caption, and closed by OK, Enter or the caption's close button but not by Esc,
// giving the input back to the game window. Real input to the real windows.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "menu/frm_Version.h"
#include "platform/App.h"
#include "platform/User.h"
#include "tests/TestSupport.h"
#include "tests/VersionBoxFixture.h"

namespace {

using namespace std::chrono_literals;
namespace Key = testing_support::Key;
namespace VirtualKey = platform::user::VirtualKey;
using testing_support::VersionBox;

platform::WindowHandle Box() { return frm_Version::Instance().WindowIfLoaded(); }

std::uint32_t LittleEndian(const std::string& bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// The 32 x 32 picture of the program's icon file, row by row from the top, read
// from the file itself: an 8-bit image with its palette.
std::vector<platform::Color> IconArt32() {
  const std::string ico = testing_support::ReadFileBytes(TOVREL_ICON_FILE);
  for (std::size_t entry = 6; entry < 6 + 16 * LittleEndian(ico, 4, 2); entry += 16) {
    if (ico[entry] != 32 || LittleEndian(ico, entry + 6, 2) != 8) continue;
    const std::size_t header = LittleEndian(ico, entry + 12, 4);
    const std::size_t palette = header + LittleEndian(ico, header, 4);
    const std::size_t pixels = palette + 4 * 256;
    std::vector<platform::Color> art;
    for (int y = 31; y >= 0; --y) {  // the rows are stored bottom-up
      for (int x = 0; x < 32; ++x) {
        const std::size_t colour = palette + 4 * static_cast<unsigned char>(ico[pixels + 32 * y + x]);
        art.push_back(platform::Rgb(static_cast<unsigned char>(ico[colour + 2]),
                                    static_cast<unsigned char>(ico[colour + 1]),
                                    static_cast<unsigned char>(ico[colour])));
      }
    }
    return art;
  }
  return {};
}

// Twips of the box's layout as the screen's pixels.
int Px(double twips) { return testing_support::DialogScreenPixels(twips); }

}  // namespace

TEST_F(VersionBox, LoadsHiddenAndCentredWithItsCaption) {
  frm_Version::Instance().Load();
  ASSERT_NE(Box(), platform::WindowHandle{});
  EXPECT_FALSE(testing_support::WindowVisible(Box())) << "loading does not show it";
  EXPECT_EQ(testing_support::WindowTitle(Box()), L"バージョン情報");

  const testing_support::ScreenRect client = testing_support::ClientArea(Box());
  EXPECT_EQ(client.right, Px(3945));   // 263 at 96 dots per inch
  EXPECT_EQ(client.bottom, Px(1125));  // 75
  const testing_support::ScreenRect window = testing_support::WindowRect(Box());
  const testing_support::ScreenRect screen = testing_support::ScreenArea();
  EXPECT_LE(std::abs(window.left + window.right - (screen.left + screen.right)), 1);
  EXPECT_LE(std::abs(window.top + window.bottom - (screen.top + screen.bottom)), 1);
}

// The icon in its box of 480 × 480 twips at 180, 240: at 96 dots per inch the icon
// file's 32 × 32 art pixel for pixel, though the file holds larger images too, and
// its grey bevel, teal square and dark edge at any density; and the rule across the
// whole width: white from the row of 870 twips, the window-text colour (black)
// directly below it, on the box's grey.
TEST_F(VersionBox, ShowsItsIconAndTheRuleAcrossItsWidth) {
  constexpr platform::Color kBoxBack = platform::Rgb(0xF0, 0xF0, 0xF0);
  struct Expected {
    int x, y;
    platform::Color colour;
  };
  const int left = Px(180), top = Px(240), size = Px(480), bevel = 3 * size / 32;
  std::vector<Expected> expected = {
      {left, top, platform::Rgb(0xC0, 0xC0, 0xC0)},                  // the icon's grey bevel
      {left + bevel, top + bevel, platform::Rgb(0x00, 0x80, 0x80)},  // its teal square
      {left + size - 1, top + size - 1, platform::Rgb(0x80, 0x80, 0x80)},  // the dark edge
      {left + size, top + size, kBoxBack},
  };
  if (size == 32) {
    const std::vector<platform::Color> art = IconArt32();
    ASSERT_EQ(art.size(), 32u * 32u) << "no 8-bit 32 x 32 image in " << TOVREL_ICON_FILE;
    for (int i = 0; i < 32 * 32; ++i) expected.push_back({left + i % 32, top + i / 32, art[i]});
  }
  // The dark line is 2 layout pixels wide, 15 twips below the white one, which is
  // drawn last; one layout pixel below the white line is dark at any scale.
  const int right = Px(3945) - 1;
  for (int x : {0, 1, right / 2, right - 1, right}) {
    expected.push_back({x, Px(870) - Px(30), kBoxBack});
    expected.push_back({x, Px(870), platform::Rgb(0xFF, 0xFF, 0xFF)});
    expected.push_back({x, Px(885) + Px(15) - 1, platform::Rgb(0, 0, 0)});
  }
  // Each pixel that is not yet as expected, with the colour it shows.
  const auto wrong = [&] {
    const testing_support::ShownImage shown = testing_support::ShownOnScreen(Box());
    std::vector<std::pair<Expected, platform::Color>> found;
    for (const Expected& e : expected) {
      const platform::Color colour = shown.Holds(e.x, e.y) ? shown.At(e.x, e.y) : 0xFFFFFFFFu;
      if (colour != e.colour) found.push_back({e, colour});
    }
    return found;
  };
  frm_Version::Instance().Show();
  // Shown once its first paint has reached the screen, whenever that is.
  testing_support::PumpMessagesUntil([&] { return wrong().empty(); }, 3s);
  const auto found = wrong();
  for (std::size_t i = 0; i < found.size() && i < 10; ++i) {
    const auto& [e, shown] = found[i];
    ADD_FAILURE() << "pixel " << e.x << ", " << e.y << " shows " << std::hex << shown
                  << " for " << e.colour;
  }
  EXPECT_TRUE(found.empty()) << found.size() << " pixels differ";
}

// Each way of closing the box ends ShowModal with the box unloaded and the game
// window in front again; Esc, typed first, is no way to close it. Every showing
// loads the box afresh, in a new window.
TEST_F(VersionBox, ClosesByOkEnterOrCaptionButtonButNotByEsc) {
  const auto clickOk = [] {
    testing_support::PostPress(frm_Version::Instance().Command1.hwnd(),
                               testing_support::Button::Left, 5, 5);
  };
  const struct {
    const char* name;
    std::function<void()> close;
  } cases[] = {
      {"OK clicked", clickOk},
      {"Enter", [] { testing_support::PressKey(Key::Return); }},
      {"Enter typed while a timer event services pending events",
       [] {
         testing_support::PressKey(Key::Return);
         platform::App::DoEvents();  // as every drawing of the game's board does
       }},
      {"caption's close button", [] { testing_support::RequestClose(Box()); }},
  };
  std::set<std::uint64_t> boxes;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    enum class Stage { WaitingForTheKeyboard, EscTyped, Closing } stage =
        Stage::WaitingForTheKeyboard;
    int escTick = 0;
    bool openAfterEsc = false, shutByTheTest = false;
    testing_support::LoopTimer script(50ms, [&](int tick) {
      if (stage == Stage::WaitingForTheKeyboard && testing_support::WindowVisible(Box()) &&
          platform::user::GetForegroundWindow() == Box()) {
        boxes.insert(testing_support::SystemWindowId(Box()));
        platform::user::GetAsyncKeyState(VirtualKey::Left);  // forget earlier presses
        // Left, which the box does nothing with, comes after Esc. The box takes its
        // keys in order, and a later tick runs only once the input before it has
        // been handled: when such a tick finds Left pressed, the box has had Esc.
        testing_support::PressKey(Key::Escape);
        testing_support::PressKey(VirtualKey::Left);
        escTick = tick;
        stage = Stage::EscTyped;
      } else if (stage == Stage::EscTyped && tick > escTick &&
                 (platform::user::GetAsyncKeyState(VirtualKey::Left) & 1) != 0) {
        openAfterEsc = frm_Version::Instance().IsLoaded();
        stage = Stage::Closing;
        if (openAfterEsc) c.close();
      } else if (tick == 100 && frm_Version::Instance().IsLoaded()) {
        shutByTheTest = true;  // a box that will not close fails below
        frm_Version::Instance().Unload();
      }
    });
    frm_Version::Instance().ShowModal();
    script.Stop();

    EXPECT_EQ(stage, Stage::Closing) << "the box never had the keyboard, or Left never came";
    EXPECT_TRUE(openAfterEsc) << "Esc closed the box";
    EXPECT_FALSE(shutByTheTest) << "the box did not close";
    EXPECT_FALSE(frm_Version::Instance().IsLoaded());
    // The display tells a window that it has the input by an event of its own.
    EXPECT_TRUE(testing_support::PumpMessagesUntil(
        [&] { return platform::user::GetForegroundWindow() == game_.hwnd(); }, 3s))
        << "the game window has the input back";
  }
  EXPECT_EQ(boxes.size(), std::size(cases)) << "each showing made a new window";
}
