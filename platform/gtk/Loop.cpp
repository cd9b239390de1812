// The display's events on Linux: start-up, the handler that every event of the
// display passes, input put aside while a nested loop owns it, the end of the
// session by signal or by the display going away, and the end of the main loop.
#include "platform/gtk/Loop.h"

#include <glib-unix.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <vector>

#include "platform/Form.h"
#include "platform/gtk/FormNative.h"
#include "platform/gtk/Handlers.h"
#include "platform/gtk/Monitor.h"
#include "platform/gtk/Session.h"

namespace platform::gtk {
namespace {

bool g_noFormsLeft = false;
bool g_deferInput = false;
std::vector<GdkEvent*> g_deferredInput;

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

// One look at every source of the context: those that are ready are dispatched,
// of every priority at once (g_main_context_iteration takes only the most urgent
// ones). False when none was ready.
bool DispatchReadySources(GMainContext* context) {
  if (!g_main_context_acquire(context)) return false;
  gint mostUrgent = 0;
  g_main_context_prepare(context, &mostUrgent);
  std::array<GPollFD, 16> onStack{};
  std::vector<GPollFD> onHeap;
  GPollFD* fds = onStack.data();
  gint timeout = 0;
  gint count = g_main_context_query(context, G_MAXINT, &timeout, fds, onStack.size());
  if (count > static_cast<gint>(onStack.size())) {
    onHeap.resize(static_cast<std::size_t>(count));
    fds = onHeap.data();
    count = g_main_context_query(context, G_MAXINT, &timeout, fds, count);
  }
  if (count > 0) g_main_context_get_poll_func(context)(fds, static_cast<guint>(count), 0);
  const bool ready = g_main_context_check(context, G_MAXINT, fds, count);
  if (ready) g_main_context_dispatch(context);
  g_main_context_release(context);
  return ready;
}

}  // namespace

void DispatchPendingOnce(bool (*stop)()) {
  if (stop() || !DispatchReadySources(g_main_context_default())) return;
  // The display's source hands out one event a dispatch; the others it has read
  // wait in GDK's queue, and are taken from there without another look at every
  // source. Asking for an event reads what the X server sent meanwhile.
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return;
  while (!stop()) {
    GdkEvent* event = gdk_display_get_event(display);
    if (event == nullptr) return;
    HandleEvent(event, nullptr);
    gdk_event_free(event);
  }
}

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

InputDeferral::InputDeferral(bool defer) : wasDeferring_(g_deferInput) {
  g_deferInput = wasDeferring_ || defer;
}

InputDeferral::~InputDeferral() {
  g_deferInput = wasDeferring_;
  if (!wasDeferring_) RequeueDeferredInput();
}

bool Start(int* argc, char*** argv) {
  const char* whyNoDisplay = ChooseDisplayKind();
  if (!gtk_init_check(argc, argv)) {
    std::fprintf(stderr, "tovrel: %s\n", whyNoDisplay);
    return false;
  }
  gdk_event_handler_set(&HandleEvent, nullptr, nullptr);
  CurrentSession().DisplayOpened();
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) g_unix_signal_add(signal, &EndSession, nullptr);
  WatchWorkArea();
  return true;
}

void QuitEventLoop() {
  g_noFormsLeft = true;
  if (gtk_main_level() > 0) gtk_main_quit();
}

bool NoFormsLeft() { return g_noFormsLeft; }

guint32 ServerTime(GdkWindow* window) { return CurrentSession().ServerTime(window); }

}  // namespace platform::gtk
