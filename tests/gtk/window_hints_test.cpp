// What the game window tells the X server and a window manager: no taskbar or
// pager entry, the utility type of a borderless strip, frame extents of its own
// (none), so that a compositing manager draws no shadow beside the pictures, and an
// input shape that is the drawn shape, so that presses between the cells go to the
// window below.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/Form1.h"
#include "platform/gtk/Native.h"
#include "tests/GameFixture.h"

// Last: X11 defines macros (None, Bool) that the headers above use as names.
#include <X11/Xatom.h>
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>

namespace {

Display* XDisplay() { return gdk_x11_display_get_xdisplay(gdk_display_get_default()); }

::Window XWindowOf(platform::WindowHandle window) {
  return gdk_x11_window_get_xid(gtk_widget_get_window(platform::gtk::ToWidget(window)));
}

// The names of the atoms in an ATOM-list property of the window.
std::vector<std::string> AtomList(::Window window, const char* property) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<std::string> names;
  if (XGetWindowProperty(XDisplay(), window, XInternAtom(XDisplay(), property, False), 0, 64,
                         False, XA_ATOM, &type, &format, &count, &after, &data) != Success) {
    return names;
  }
  const auto* atoms = reinterpret_cast<const Atom*>(data);
  for (unsigned long i = 0; i < count; ++i) {
    char* name = XGetAtomName(XDisplay(), atoms[i]);
    names.push_back(name);
    XFree(name);
  }
  if (data != nullptr) XFree(data);
  return names;
}

bool Has(const std::vector<std::string>& names, const char* name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::vector<std::vector<int>> ShapeRectangles(::Window window, int kind) {
  int count = 0, ordering = 0;
  XRectangle* rects = XShapeGetRectangles(XDisplay(), window, kind, &count, &ordering);
  std::vector<std::vector<int>> found;
  for (int i = 0; i < count; ++i) {
    found.push_back({rects[i].x, rects[i].y, rects[i].width, rects[i].height});
  }
  if (rects != nullptr) XFree(rects);
  std::sort(found.begin(), found.end());
  return found;
}

// The values of a CARDINAL-list property of the window; empty without one.
std::vector<long> Cardinals(::Window window, const char* property) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<long> values;
  if (XGetWindowProperty(XDisplay(), window, XInternAtom(XDisplay(), property, False), 0, 64,
                         False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
      type == XA_CARDINAL && format == 32) {
    const auto* longs = reinterpret_cast<const long*>(data);
    values.assign(longs, longs + count);
  }
  if (data != nullptr) XFree(data);
  return values;
}

class WindowHints : public testing_support::GameTest {
 protected:
  ::Window ShownStrip() {
    Form1& game = StartGame();
    game.Timer1.SetEnabled(false);
    game.Show();
    testing_support::PumpMessagesFor(std::chrono::milliseconds(100));
    return XWindowOf(game.hwnd());
  }
};

}  // namespace

TEST_F(WindowHints, TheStripHasNoTaskbarOrPagerEntry) {
  const auto state = AtomList(ShownStrip(), "_NET_WM_STATE");
  EXPECT_TRUE(Has(state, "_NET_WM_STATE_SKIP_TASKBAR"));
  EXPECT_TRUE(Has(state, "_NET_WM_STATE_SKIP_PAGER"));
}

TEST_F(WindowHints, TheStripIsAUtilityWindow) {
  EXPECT_EQ(AtomList(ShownStrip(), "_NET_WM_WINDOW_TYPE"),
            std::vector<std::string>{"_NET_WM_WINDOW_TYPE_UTILITY"});
}

TEST_F(WindowHints, TheStripNamesEmptyFrameExtentsOfItsOwn) {
  EXPECT_EQ(Cardinals(ShownStrip(), "_GTK_FRAME_EXTENTS"), (std::vector<long>{0, 0, 0, 0}));
}

TEST_F(WindowHints, InputShapeIsTheDrawnShape) {
  const ::Window strip = ShownStrip();
  const auto drawn = ShapeRectangles(strip, ShapeBounding);
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(ShapeRectangles(strip, ShapeInput), drawn);
}
