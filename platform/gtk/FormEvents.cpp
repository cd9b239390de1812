// A form's window signals on Linux: painting, mouse presses routed to the
// windowless controls or to the form's MouseDown, position changes, close requests
// and the popup menu.
#include <cmath>

#include "platform/Control.h"
#include "platform/Form.h"
#include "platform/Screen.h"
#include "platform/gtk/Focus.h"
#include "platform/gtk/FormNative.h"
#include "platform/gtk/Handlers.h"
#include "platform/gtk/Keys.h"
#include "platform/gtk/Loop.h"
#include "platform/gtk/PopupMenu.h"
#include "platform/gtk/Session.h"

namespace platform {
namespace {

int ShiftState(guint state) {
  int shift = 0;
  if ((state & GDK_SHIFT_MASK) != 0) shift |= 1;
  if ((state & GDK_CONTROL_MASK) != 0) shift |= 2;
  if ((state & GDK_MOD1_MASK) != 0) shift |= 4;
  return shift;
}

// GDK numbers the buttons left 1, middle 2, right 3; 0 for the others.
int ButtonOf(guint gdkButton) {
  switch (gdkButton) {
    case 1:
      return MouseButton::Left;
    case 2:
      return MouseButton::Middle;
    case 3:
      return MouseButton::Right;
    default:
      return 0;
  }
}

// A press of the right button where the pointer is, over window: what a popup
// menu opened by the program itself, not by a press (from a timer, say), opens at.
// GTK opens a popup menu only for an event that tells it the pointer and its seat.
// It is stamped with the X server's time now: the menu takes a button release
// within a moment of that time for the end of the press, not for a choice, and a
// press without a time would let any release choose the item under the pointer.
GdkEvent* PressAtPointer(GtkWidget* window) {
  GdkWindow* gdkWindow = gtk_widget_get_window(window);
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(window));
  GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
  if (gdkWindow == nullptr || pointer == nullptr) return nullptr;
  GdkEvent* press = gdk_event_new(GDK_BUTTON_PRESS);
  press->button.window = GDK_WINDOW(g_object_ref(gdkWindow));
  press->button.time = gtk::ServerTime(gdkWindow);
  press->button.button = 3;
  gdk_window_get_device_position_double(gdkWindow, pointer, &press->button.x, &press->button.y,
                                        nullptr);
  gdk_device_get_position_double(pointer, nullptr, &press->button.x_root, &press->button.y_root);
  gdk_event_set_device(press, pointer);
  return press;
}

Control* ControlTakingClickAt(Form& form, int x, int y) {
  for (Control* control : form.Controls()) {
    if (control->TakesClickAt(x, y)) return control;
  }
  return nullptr;
}

}  // namespace

void FormEvents::ScaleChanged(GObject*, GParamSpec*, gpointer data) {
  Form& form = *static_cast<Form*>(data);
  if (form.native_ == nullptr) return;
  Form::Native& native = *form.native_;
  gtk::ApplyShape(native.window, gtk::PixelsOrNull(native.shape));
  native.frameStale = true;
  QueueCompose(form);
}

void FormEvents::Connect(Form& form) {
  GtkWidget* window = form.native_->window;
  g_signal_connect(window, "draw", G_CALLBACK(&FormEvents::Draw), &form);
  g_signal_connect(window, "button-press-event", G_CALLBACK(&FormEvents::ButtonPress), &form);
  g_signal_connect(window, "button-release-event", G_CALLBACK(&FormEvents::ButtonRelease),
                   &form);
  g_signal_connect(window, "configure-event", G_CALLBACK(&FormEvents::Configure), &form);
  g_signal_connect(window, "delete-event", G_CALLBACK(&FormEvents::DeleteEvent), &form);
  g_signal_connect(window, "notify::scale-factor", G_CALLBACK(&FormEvents::ScaleChanged), &form);
  g_signal_connect(window, "key-press-event", G_CALLBACK(&gtk::TrackKey), &form);
  g_signal_connect(window, "key-release-event", G_CALLBACK(&gtk::TrackKey), &form);
  g_signal_connect(window, "focus-in-event", G_CALLBACK(+[](GtkWidget* focused, GdkEvent*, gpointer) {
                     gtk::NoteFocus(focused);
                     return FALSE;
                   }),
                   &form);
  g_signal_connect(window, "focus-out-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) {
                     gtk::ReleaseAllKeys();
                     gtk::NoteFocusLeft();
                     return FALSE;
                   }),
                   &form);
}

// A press over a windowless control that takes clicks belongs to that control, not
// to the form: a left press is its click when released over it, other buttons do
// nothing there. A double click arrives as a second press of its own, so the
// extra double-click event is not one more press.
gboolean FormEvents::ButtonPress(GtkWidget*, GdkEventButton* event, gpointer data) {
  Form& form = *static_cast<Form*>(data);
  if (event->type != GDK_BUTTON_PRESS || form.native_ == nullptr) return TRUE;
  const int button = ButtonOf(event->button);
  if (button == 0) return TRUE;
  const int x = static_cast<int>(std::floor(event->x));
  const int y = static_cast<int>(std::floor(event->y));
  if (Control* control = ControlTakingClickAt(form, x, y)) {
    if (button == MouseButton::Left) form.pressedControl_ = control;
    return TRUE;
  }
  RunHandler([&] {
    form.Form_MouseDown(button, ShiftState(event->state),
                        static_cast<float>(x * Screen::TwipsPerPixelX()),
                        static_cast<float>(y * Screen::TwipsPerPixelY()));
  });
  return TRUE;
}

gboolean FormEvents::ButtonRelease(GtkWidget*, GdkEventButton* event, gpointer data) {
  Form& form = *static_cast<Form*>(data);
  if (event->button != 1) return TRUE;
  Control* pressed = form.pressedControl_;
  if (pressed == nullptr) return TRUE;
  form.pressedControl_ = nullptr;
  const int x = static_cast<int>(std::floor(event->x));
  const int y = static_cast<int>(std::floor(event->y));
  if (pressed->TakesClickAt(x, y)) RunHandler([pressed] { pressed->Click(); });
  return TRUE;
}

// The display reports where the window is; while a move of ours is on its way,
// older reports are not taken for the new place. A window manager that shows the
// docked strip elsewhere than asked (placing it by rules of its own, or offsetting
// it) is asked once more: most honour a move of a window that is shown.
gboolean FormEvents::Configure(GtkWidget* window, GdkEventConfigure* event, gpointer data) {
  Form& form = *static_cast<Form*>(data);
  if (form.native_ == nullptr) return FALSE;
  Form::Native& native = *form.native_;
  const bool elsewhere = event->x != native.x || event->y != native.y;
  if (elsewhere && native.docked && !native.placeAskedAgain && gtk_widget_get_mapped(window)) {
    native.placeAskedAgain = true;
    native.placePending = true;
    gtk::CurrentSession().PlaceDockedWindowAgain(window, native.x, native.y);
    return FALSE;
  }
  if (native.placePending) {
    if (!elsewhere) native.placePending = false;
  } else {
    native.x = event->x;
    native.y = event->y;
  }
  return FALSE;
}

// The display's close requests are taken before GTK sees them (Loop.cpp); this is
// for the ones that GTK makes itself, as gtk_window_close does.
gboolean FormEvents::DeleteEvent(GtkWidget*, GdkEvent*, gpointer data) {
  RunHandler([data] { static_cast<Form*>(data)->Unload(UnloadMode::FormControlMenu); });
  return TRUE;  // the form's unload destroys the window, or keeps it
}

int Form::ChooseFromPopupMenu(WindowHandle owner, MenuHandle menu) {
  GtkWidget* window = gtk::ToWidget(owner);
  GtkWidget* popup = gtk::ToMenu(menu);
  if (popup == nullptr || window == nullptr) return 0;
  GdkEvent* trigger = gtk_get_current_event();
  if (trigger == nullptr) trigger = PressAtPointer(window);
  gtk::TakeMenuChoice();
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  const gulong closed = g_signal_connect_swapped(popup, "deactivate",
                                                 G_CALLBACK(&g_main_loop_quit), loop);
  {
    AtScopeEnd cleanUp([&] {
      // A loop ended by a handler's exception leaves the menu open.
      if (gtk_widget_get_visible(popup)) gtk_menu_popdown(GTK_MENU(popup));
      // Closing the menu gives up its grab; what the display says about that must
      // reach the menu now, or it takes it for the end of the menu's next showing.
      gtk::HandleWindowEventsNow();
      g_signal_handler_disconnect(popup, closed);
      g_main_loop_unref(loop);
      if (trigger != nullptr) gdk_event_free(trigger);
    });
    gtk_menu_popup_at_pointer(GTK_MENU(popup), trigger);
    if (gtk_widget_get_visible(popup)) gtk::RunPopupLoop(loop);
  }
  RethrowKept();
  // The item was activated while the menu closed.
  return gtk::TakeMenuChoice();
}

}  // namespace platform
