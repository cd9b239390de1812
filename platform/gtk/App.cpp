// The program on Linux: where the executable lies, the event loop with the input
// that nested loops keep for themselves, ending at once, the end of the session by
// signal, and the watch on the work area.
#include "platform/App.h"

#include <glib-unix.h>
#include <pwd.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <vector>

#include "platform/Form.h"
#include "platform/Script.h"
#include "platform/gtk/FormNative.h"

// Last: X11 defines macros (None, Bool) that the headers above use as names.
#include <gdk/gdkx.h>

namespace platform {
namespace gtk {
namespace {

bool g_noFormsLeft = false;
bool g_deferInput = false;
std::exception_ptr g_keptException;
std::vector<GMainLoop*> g_runningLoops;  // RunLoop's, innermost last
std::vector<GdkEvent*> g_deferredInput;
GdkRectangle g_workArea{};

bool IsInput(const GdkEvent* event) {
  switch (event->type) {
    case GDK_KEY_PRESS:
    case GDK_KEY_RELEASE:
    case GDK_BUTTON_PRESS:
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS:
    case GDK_BUTTON_RELEASE:
    case GDK_MOTION_NOTIFY:
    case GDK_SCROLL:
      return true;
    default:
      return false;
  }
}

// A close request from the window manager goes to the form's own unloading, which
// never refuses: also while a popup menu or a modal form holds the input, when GTK
// would drop a request to any other window (it passes a close request only to the
// modal form's window while that form is shown), so a form is asked to unload
// whatever is shown, as on Windows.
bool CloseRequestToForm(GdkEvent* event) {
  if (event->type != GDK_DELETE) return false;
  Form* form = FormOfWindow(gtk_get_event_widget(event));
  if (form == nullptr) return false;
  FormEvents::Unload(*form, UnloadMode::FormControlMenu);
  return true;
}

// Every event of the display passes here. While DoEvents runs under a popup menu
// or a modal form, keyboard and mouse input is put aside and queued again
// afterwards, in its order, for the loop that owns it.
void HandleEvent(GdkEvent* event, gpointer) {
  RunHandler([event] {
    if (CloseRequestToForm(event)) return;
    if (g_deferInput && IsInput(event)) {
      g_deferredInput.push_back(gdk_event_copy(event));
      return;
    }
    gtk_main_do_event(event);
  });
}

void RequeueDeferredInput();

}  // namespace

void HandleWindowEventsNow() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return;
  gdk_display_sync(display);
  std::vector<GdkEvent*> input;
  while (GdkEvent* event = gdk_display_get_event(display)) {
    if (IsInput(event)) {
      input.push_back(event);
      continue;
    }
    HandleEvent(event, nullptr);
    gdk_event_free(event);
  }
  for (GdkEvent* event : input) {
    if (g_deferInput) {
      g_deferredInput.push_back(event);
    } else {
      gdk_event_put(event);
      gdk_event_free(event);
    }
  }
}

namespace {

void RequeueDeferredInput() {
  std::vector<GdkEvent*> events;
  events.swap(g_deferredInput);
  for (GdkEvent* event : events) {
    gdk_event_put(event);
    gdk_event_free(event);
  }
}

// The end of the session: every form is asked to unload as Windows asks when the
// user logs off; the start-up form's close request ends the program.
gboolean EndSession(gpointer) {
  RunHandler([] {
    for (Form* form : LoadedForms()) FormEvents::Unload(*form, UnloadMode::AppWindows);
  });
  return G_SOURCE_CONTINUE;
}

// The X server going away ends an X session: with no display left there is no form
// to ask, and a close request would end the program the same way, quietly and
// without writing the settings. Xlib ends the process if this returns, so it
// never does.
int DisplayClosed(Display*) {
  std::fflush(nullptr);
  ::_exit(0);
}

GdkRectangle CurrentWorkArea() {
  GdkRectangle area{};
  if (GdkMonitor* monitor = PrimaryMonitor()) gdk_monitor_get_workarea(monitor, &area);
  return area;
}

gboolean CheckWorkArea(gpointer) {
  const GdkRectangle area = CurrentWorkArea();
  if (gdk_rectangle_equal(&area, &g_workArea)) return G_SOURCE_REMOVE;
  g_workArea = area;
  RunHandler([] {
    for (Form* form : LoadedForms()) FormEvents::WorkAreaChanged(*form);
  });
  return G_SOURCE_REMOVE;
}

void WorkAreaMayHaveChanged() { g_idle_add(&CheckWorkArea, nullptr); }

// Window managers publish the work area of each workspace on the root window, and
// which workspace is shown: a panel on one workspace only gives that one a work
// area of its own.
GdkFilterReturn WatchRootProperties(GdkXEvent* xevent, GdkEvent*, gpointer) {
  const auto* event = static_cast<const XEvent*>(xevent);
  if (event->type != PropertyNotify) return GDK_FILTER_CONTINUE;
  const Atom property = event->xproperty.atom;
  if (property == gdk_x11_get_xatom_by_name("_NET_WORKAREA") ||
      property == gdk_x11_get_xatom_by_name("_NET_CURRENT_DESKTOP")) {
    WorkAreaMayHaveChanged();
  }
  return GDK_FILTER_CONTINUE;
}

void WatchWorkArea() {
  g_workArea = CurrentWorkArea();
  GdkScreen* screen = gdk_screen_get_default();
  g_signal_connect(screen, "monitors-changed", G_CALLBACK(+[](GdkScreen*, gpointer) {
                     WorkAreaMayHaveChanged();
                   }),
                   nullptr);
  g_signal_connect(screen, "size-changed", G_CALLBACK(+[](GdkScreen*, gpointer) {
                     WorkAreaMayHaveChanged();
                   }),
                   nullptr);
  GdkWindow* root = gdk_get_default_root_window();
  gdk_window_set_events(root,
                        static_cast<GdkEventMask>(gdk_window_get_events(root) |
                                                  GDK_PROPERTY_CHANGE_MASK));
  gdk_window_add_filter(root, &WatchRootProperties, nullptr);
}

// A home that is not an absolute path would put the settings wherever the program
// was started: the account's own home from the user database is taken then.
std::string HomeFolder() {
  const char* home = g_getenv("HOME");
  if (home != nullptr && home[0] == '/') return home;
  if (const passwd* account = ::getpwuid(::getuid())) {
    if (account->pw_dir != nullptr && account->pw_dir[0] == '/') return account->pw_dir;
  }
  return "/";
}

}  // namespace

// $XDG_CONFIG_HOME when it is an absolute path (a relative one is ignored, by the
// XDG convention), else ~/.config. Read afresh each time, unlike GLib's cached
// g_get_user_config_dir.
std::string ConfigFolder() {
  const char* config = g_getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return config;
  return HomeFolder() + "/.config";
}

namespace {

std::string ExecutablePath() {
  gchar* target = g_file_read_link("/proc/self/exe", nullptr);
  std::string path = target != nullptr ? target : "";
  g_free(target);
  return path;
}

}  // namespace

bool Start(int* argc, char*** argv) {
  const char* display = g_getenv("DISPLAY");
  // A Wayland session runs the program on XWayland: the shaped strip and its
  // placement need X.
  gdk_set_allowed_backends("x11");
  if (display == nullptr || *display == '\0' || !gtk_init_check(argc, argv)) {
    std::fprintf(stderr, "tovrel: this program needs an X11 display (set DISPLAY)\n");
    return false;
  }
  gdk_event_handler_set(&HandleEvent, nullptr, nullptr);
  XSetIOErrorHandler(&DisplayClosed);  // in place of GDK's, which ends with code 1
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) g_unix_signal_add(signal, &EndSession, nullptr);
  WatchWorkArea();
  return true;
}

// The first exception counts: the ones that follow while it is on its way up come
// from handlers that ran before their loops noticed.
void KeepException(std::exception_ptr exception) {
  if (!g_keptException) g_keptException = std::move(exception);
  for (GMainLoop* loop : g_runningLoops) g_main_loop_quit(loop);
  if (gtk_main_level() > 0) gtk_main_quit();
}

bool ExceptionKept() { return static_cast<bool>(g_keptException); }

void RethrowKept() {
  if (!g_keptException) return;
  std::exception_ptr exception;
  std::swap(exception, g_keptException);
  std::rethrow_exception(exception);
}

void RunLoop(GMainLoop* loop) {
  if (ExceptionKept()) return;
  g_runningLoops.push_back(loop);
  AtScopeEnd popped([] { g_runningLoops.pop_back(); });
  g_main_loop_run(loop);
}

void QuitEventLoop() {
  g_noFormsLeft = true;
  if (gtk_main_level() > 0) gtk_main_quit();
}

void Activate(GtkWidget* window) { gtk_window_present(GTK_WINDOW(window)); }

guint32 ServerTime(GdkWindow* window) { return gdk_x11_get_server_time(window); }

bool KeyboardFocusIsOurs() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return false;
  ::Window focused = 0;
  int revertTo = 0;
  XGetInputFocus(GDK_DISPLAY_XDISPLAY(display), &focused, &revertTo);
  return focused != 0 && focused != PointerRoot &&
         gdk_x11_window_lookup_for_display(display, focused) != nullptr;
}

GdkMonitor* PrimaryMonitor() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return nullptr;
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  return monitor != nullptr ? monitor : gdk_display_get_monitor(display, 0);
}

std::string Utf8(std::wstring_view text) {
  std::wstring shown(text);
  for (wchar_t& c : shown) {
    if (IsEscapedByte(c)) c = 0xFFFD;  // a byte of a file name that is not UTF-8
  }
  gchar* converted = g_ucs4_to_utf8(reinterpret_cast<const gunichar*>(shown.data()),
                                    static_cast<glong>(shown.size()), nullptr, nullptr, nullptr);
  std::string result = converted != nullptr ? converted : "";
  g_free(converted);
  return result;
}

// Valid UTF-8 sequences become their characters; every other byte becomes a code
// of its own that no text holds (a lone low surrogate), so that no two names meet.
std::wstring FromFileName(const std::string& bytes) {
  std::wstring name;
  const gchar* at = bytes.data();
  const gchar* const end = bytes.data() + bytes.size();
  while (at < end) {
    const gunichar c = g_utf8_get_char_validated(at, end - at);
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
      name += static_cast<wchar_t>(kEscapedBytes + static_cast<unsigned char>(*at));
      ++at;
      continue;
    }
    name += static_cast<wchar_t>(c);
    at = g_utf8_next_char(at);
  }
  return name;
}

std::wstring FromUtf8(const char* text) {
  glong length = 0;
  gunichar* converted = g_utf8_to_ucs4(text, -1, nullptr, &length, nullptr);
  std::wstring result;
  if (converted != nullptr) result.assign(reinterpret_cast<wchar_t*>(converted), length);
  g_free(converted);
  return result;
}

}  // namespace gtk

namespace App {

std::wstring Path() {
  const std::string path = gtk::ExecutablePath();
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return L"";
  if (slash == 0) return L"/";
  return gtk::FromUtf8(path.substr(0, slash).c_str());
}

std::wstring EXEName() {
  const std::string path = gtk::ExecutablePath();
  const std::size_t slash = path.find_last_of('/');
  std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = file.find_last_of('.');
  if (dot != std::string::npos && dot != 0) file.resize(dot);
  return gtk::FromUtf8(file.c_str());
}

const wchar_t kPathSeparator = L'/';

// The folder as the file system names it, in bytes: the environment may name it in
// any encoding.
std::wstring SettingsFolder() { return gtk::FromFileName(gtk::ConfigFolder() + "/tovrel"); }
std::wstring SettingsName() { return L"Tovrel"; }

// While a menu or a modal form is open, its loop further up the stack reads the
// input: taken here, keys and clicks would reach the windows in the middle of a
// tick. Leave them queued for that loop.
void DoEvents() {
  const bool wasDeferring = gtk::g_deferInput;
  gtk::AtScopeEnd restored([wasDeferring] {
    gtk::g_deferInput = wasDeferring;
    if (!wasDeferring) gtk::RequeueDeferredInput();
  });
  gtk::g_deferInput = wasDeferring || gtk::PopupMenuOpen() || ModalFormOpen();
  // The frames that the drawing since the last look asked for are composed here
  // rather than by their idle source: that saves the loop one more look at the
  // display after every redraw.
  for (Form* form : LoadedForms()) FormEvents::ComposePending(*form);
  // One look at the sources per dispatch: asking whether anything is pending and
  // then dispatching it would poll the display twice for every event, and the
  // canvas services events after every redraw.
  while (!gtk::ExceptionKept() && g_main_context_iteration(nullptr, FALSE)) {
  }
  gtk::RethrowKept();
}

int Run() {
  if (!gtk::g_noFormsLeft && !LoadedForms().empty()) gtk_main();
  gtk::RethrowKept();
  return 0;
}

void End() {
  if (const auto& scripted = script::Current().end) scripted();
  std::fflush(nullptr);
  if (GdkDisplay* display = gdk_display_get_default()) gdk_display_flush(display);
  ::_exit(0);
}

WindowHandle OwnerWindow() {
  static GtkWidget* const owner = [] {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), gtk::Utf8(Title()).c_str());
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window), TRUE);
    return window;
  }();
  return gtk::ToHandle(owner);
}

}  // namespace App
}  // namespace platform
