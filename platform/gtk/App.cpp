// The program on Linux as App runs it: handling the pending events once, the main
// loop until every form has unloaded, ending at once, and the hidden owner window.
#include "platform/App.h"

#include <unistd.h>

#include <cstdio>

#include "platform/Form.h"
#include "platform/Script.h"
#include "platform/gtk/FormNative.h"
#include "platform/gtk/Handlers.h"
#include "platform/gtk/Loop.h"
#include "platform/gtk/PopupMenu.h"
#include "platform/gtk/Utf8.h"

namespace platform::App {

// While a menu or a modal form is open, its loop further up the stack reads the
// input: taken here, keys and clicks would reach the windows in the middle of a
// tick. Leave them queued for that loop.
void DoEvents() {
  const gtk::InputDeferral deferral(gtk::PopupMenuOpen() || ModalFormOpen());
  // The frames that the drawing since the last look asked for are composed here
  // rather than by their idle source: that saves the loop one more look at the
  // display after every redraw.
  for (Form* form : LoadedForms()) FormEvents::ComposePending(*form);
  // One look at the sources: the canvas services events after every redraw, and
  // a loop of iterations would look once more after the last to learn that
  // nothing is left.
  gtk::DispatchPendingOnce(&ExceptionKept);
  RethrowKept();
}

int Run() {
  if (!gtk::NoFormsLeft() && !LoadedForms().empty()) gtk_main();
  RethrowKept();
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

}  // namespace platform::App
