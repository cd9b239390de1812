// What the strip asks of the X server and GTK: a tick that changes nothing on the
// strip gives its X window no new shape and GTK nothing to paint. Shape changes are
// counted from the X server's ShapeNotify events, paints from GTK's draw signal.
#include <gtest/gtest.h>

#include <chrono>

#include "game/Form1.h"
#include "platform/gtk/Native.h"
#include "tests/GameFixture.h"

// Last: X11 defines macros (None, Bool) that the headers above use as names.
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>

namespace {

struct WorkCounts {
  int paints = 0;
  int shapeChanges = 0;
};

class WindowWork : public testing_support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    game_ = &StartGame();
    game_->Show();  // a hidden window is never painted
    game_->Timer1.SetEnabled(false);
    game_->PlayMode = L"";
    widget_ = platform::gtk::ToWidget(game_->hwnd());
    window_ = gtk_widget_get_window(widget_);
    int errorBase = 0;
    XShapeQueryExtension(XDisplay(), &shapeEventBase_, &errorBase);
    XShapeSelectInput(XDisplay(), gdk_x11_window_get_xid(window_), ShapeNotifyMask);
    gdk_window_add_filter(window_, &CountShapeNotify, this);
    drawHandler_ = g_signal_connect(widget_, "draw", G_CALLBACK(&CountDraw), this);
    game_->GameTick();  // "Click!" gives way to the score
    Settle();
  }
  void TearDown() override {
    g_signal_handler_disconnect(widget_, drawHandler_);
    gdk_window_remove_filter(window_, &CountShapeNotify, this);
    GameTest::TearDown();
  }

  static Display* XDisplay() { return gdk_x11_display_get_xdisplay(gdk_display_get_default()); }

  static GdkFilterReturn CountShapeNotify(GdkXEvent* xevent, GdkEvent*, gpointer self) {
    auto* test = static_cast<WindowWork*>(self);
    if (static_cast<XEvent*>(xevent)->type == test->shapeEventBase_ + ShapeNotify) {
      ++test->counts_.shapeChanges;
    }
    return GDK_FILTER_CONTINUE;
  }
  static gboolean CountDraw(GtkWidget*, cairo_t*, gpointer self) {
    ++static_cast<WindowWork*>(self)->counts_.paints;
    return FALSE;
  }

  // Lets the strip's drawing reach the X server and its answers come back: the
  // composed frame, the paint of the next frame and the shape's notification.
  void Settle() {
    for (int i = 0; i < 5; ++i) {
      testing_support::PumpMessagesFor(std::chrono::milliseconds(20));
      XSync(XDisplay(), False);
    }
  }
  WorkCounts Tick() {
    counts_ = {};
    game_->GameTick();
    Settle();
    return counts_;
  }

  Form1* game_ = nullptr;
  GtkWidget* widget_ = nullptr;
  GdkWindow* window_ = nullptr;
  gulong drawHandler_ = 0;
  int shapeEventBase_ = 0;
  WorkCounts counts_;
};

}  // namespace

TEST_F(WindowWork, AnIdleTickThatChangesNothingDoesNoWindowWork) {
  game_->StepCounter = 0;  // the enemies step only at the 30th idle tick
  const WorkCounts idle = Tick();
  EXPECT_EQ(idle.paints, 0);
  EXPECT_EQ(idle.shapeChanges, 0);
  EXPECT_EQ(testing_support::WindowRegionPixels(game_->hwnd()).size(), 2780u);

  game_->StepCounter = game_->StepPeriod - 1;  // this tick steps the enemy row
  script_.randoms = {0.5};
  const WorkCounts step = Tick();
  EXPECT_GE(step.paints, 1) << "a changed strip is painted";
  EXPECT_GE(step.shapeChanges, 1) << "a sixth enemy hand widens the shape";
  EXPECT_EQ(testing_support::WindowRegionPixels(game_->hwnd()).size(), 2780u + 252u);

  game_->Score = 120;  // only the label's text changes
  const WorkCounts score = Tick();
  EXPECT_GE(score.paints, 1);
  EXPECT_EQ(score.shapeChanges, 0) << "the same shape is not given again";
}
