// A form's window on Linux: creating it at its design geometry, showing it (also
// modally), its position and size in twips, and destroying it.
#include <algorithm>

#include "platform/App.h"
#include "platform/Form.h"
#include "platform/Screen.h"
#include "platform/gtk/Accessible.h"
#include "platform/gtk/Focus.h"
#include "platform/gtk/FormNative.h"
#include "platform/gtk/HandleTables.h"
#include "platform/gtk/Handlers.h"
#include "platform/gtk/Loop.h"
#include "platform/gtk/Monitor.h"
#include "platform/gtk/Session.h"
#include "platform/gtk/Utf8.h"

namespace platform {
namespace {

constexpr char kFormKey[] = "tovrel-form";

int g_modalLoops = 0;  // ShowModal loops running, one inside the other

// GTK gives a hidden window its place and size only when it is shown; until then
// its X window keeps the first ones. The X window of a hidden window is placed
// here at once, as a window of Windows is, so that it has its geometry before the
// first showing (GTK asks for the same when it shows the window).
void PlaceHiddenXWindow(Form::Native& native) {
  GdkWindow* gdkWindow = gtk_widget_get_window(native.window);
  if (gdkWindow == nullptr || gtk_widget_get_mapped(native.window)) return;
  gdk_window_move_resize(gdkWindow, native.x, native.y, native.width, native.height);
}

// Moves the window, and remembers where it was asked to go until the display has
// confirmed it.
void Place(Form::Native& native) {
  gtk_window_move(GTK_WINDOW(native.window), native.x, native.y);
  native.placePending = true;
  native.placeAskedAgain = false;
  PlaceHiddenXWindow(native);
}

void Resize(Form::Native& native) {
  gtk_widget_set_size_request(native.fixed, native.width, native.height);
  gtk_window_resize(GTK_WINDOW(native.window), native.width, native.height);
  PlaceHiddenXWindow(native);
}

void ScreenSize(int& width, int& height) {
  width = 1024;
  height = 768;
  if (GdkMonitor* monitor = gtk::PrimaryMonitor()) {
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor, &area);
    width = area.width;
    height = area.height;
  }
}

}  // namespace

Form* FormOfWindow(GtkWidget* window) {
  if (window == nullptr) return nullptr;
  return static_cast<Form*>(g_object_get_data(G_OBJECT(window), kFormKey));
}

Form::Native::~Native() {
  if (composeSource == nullptr) return;
  g_source_destroy(composeSource);
  g_source_unref(composeSource);
}

void Form::NativeDeleter::operator()(Native* native) const { delete native; }

void Form::CreateWindowNow() {
  native_.reset(new Native);
  Native& native = *native_;
  native.width = std::max(1, Screen::TwipsToPixelsX(design_.clientWidth));
  native.height = std::max(1, Screen::TwipsToPixelsY(design_.clientHeight));
  native.x = Screen::TwipsToPixelsX(design_.left);
  native.y = Screen::TwipsToPixelsY(design_.top);
  if (design_.centerOnScreen) {
    int screenWidth, screenHeight;
    ScreenSize(screenWidth, screenHeight);
    native.x = (screenWidth - native.width) / 2;
    native.y = (screenHeight - native.height) / 2;
  }

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  native.window = window;
  g_object_set_data(G_OBJECT(window), kFormKey, this);
  GtkWindow* gtkWindow = GTK_WINDOW(window);
  gtk_window_set_title(gtkWindow, gtk::Utf8(design_.caption).c_str());
  const bool framed = design_.border != BorderStyle::None;
  gtk_window_set_decorated(gtkWindow, framed);
  gtk_window_set_resizable(gtkWindow, FALSE);
  gtk_window_set_type_hint(gtkWindow, framed ? GDK_WINDOW_TYPE_HINT_DIALOG
                                             : GDK_WINDOW_TYPE_HINT_UTILITY);
  if (!design_.showInTaskbar) {
    gtk_window_set_skip_taskbar_hint(gtkWindow, TRUE);
    gtk_window_set_skip_pager_hint(gtkWindow, TRUE);
  }
  native.docked = !framed && !design_.showInTaskbar;
  if (native.docked) gtk::CurrentSession().PrepareDockedWindow(gtkWindow);
  if (GdkPixbuf* icon = gtk::FindIcon(design_.icon)) gtk_window_set_icon(gtkWindow, icon);
  gtk_widget_set_app_paintable(window, TRUE);
  gtk_widget_add_events(window, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                    GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK |
                                    GDK_STRUCTURE_MASK);

  native.fixed = gtk::NewFormSurface();
  gtk_container_add(GTK_CONTAINER(window), native.fixed);
  gtk_widget_show(native.fixed);
  Resize(native);
  Place(native);
  FormEvents::Connect(*this);
  // The shape is given before the window is first shown, so its window exists now.
  // The container draws on the window's own GDK window, and realizing it resets that
  // window's input shape: it is realized here too, before any shape is given.
  gtk_widget_realize(window);
  gtk_widget_realize(native.fixed);
  PlaceHiddenXWindow(native);
  // A fixed dialog frame offers moving and closing only: no minimise or maximise
  // button on its caption bar.
  if (framed) {
    gdk_window_set_functions(gtk_widget_get_window(window),
                             static_cast<GdkWMFunction>(GDK_FUNC_MOVE | GDK_FUNC_CLOSE));
  }
}

void Form::DestroyWindowNow() {
  GtkWidget* window = native_->window;
  g_object_set_data(G_OBJECT(window), kFormKey, nullptr);
  g_signal_handlers_disconnect_matched(window, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                       this);
  gtk_widget_destroy(window);
  native_->window = nullptr;
}

void Form::LastFormUnloaded() { gtk::QuitEventLoop(); }

WindowHandle Form::WindowIfLoaded() const {
  return native_ ? gtk::ToHandle(native_->window) : WindowHandle{};
}

// A shown window gets the input, as a window that Windows shows does.
void Form::Show() {
  Load();
  if (!loaded_) return;
  if (!native_->shown) FormEvents::ComposeAndCompare(*this);
  gtk_widget_show(native_->window);
  gtk::Activate(native_->window);
}

// The modal window grabs the program's input while it is shown, which keeps the
// other forms from taking any; the window that had the input gets it back.
void Form::ShowModal() {
  GtkWidget* previous = gtk::ActiveFormWindow();
  Load();
  if (!loaded_) return;
  gtk_window_set_modal(GTK_WINDOW(native_->window), TRUE);
  Show();
  {
    gtk::LoopCount modal(g_modalLoops);
    while (loaded_ && !ExceptionKept()) gtk_main_iteration();
  }
  RethrowKept();
  if (previous != nullptr && gtk::IsLoadedFormWindow(previous)) gtk::Activate(previous);
}

bool ModalFormOpen() { return g_modalLoops > 0; }

double Form::Left() const {
  return loaded_ ? native_->x * Screen::TwipsPerPixelX() : design_.left;
}
double Form::Top() const {
  return loaded_ ? native_->y * Screen::TwipsPerPixelY() : design_.top;
}
double Form::Width() const {
  return loaded_ ? native_->width * Screen::TwipsPerPixelX() : design_.clientWidth;
}
double Form::Height() const {
  return loaded_ ? native_->height * Screen::TwipsPerPixelY() : design_.clientHeight;
}

void Form::SetLeft(double twips) {
  Load();
  native_->x = Screen::TwipsToPixelsX(twips);
  Place(*native_);
}
void Form::SetTop(double twips) {
  Load();
  native_->y = Screen::TwipsToPixelsY(twips);
  Place(*native_);
}
void Form::SetWidth(double twips) {
  Load();
  native_->width = std::max(1, Screen::TwipsToPixelsX(twips));
  Resize(*native_);
  FormEvents::ResizeSurface(*this);
}
void Form::SetHeight(double twips) {
  Load();
  native_->height = std::max(1, Screen::TwipsToPixelsY(twips));
  Resize(*native_);
  FormEvents::ResizeSurface(*this);
}

}  // namespace platform
