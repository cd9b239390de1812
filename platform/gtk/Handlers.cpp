// The native loops a kept exception ends on Linux: the GLib loops that RunLoop
// runs and GTK's own main loop.
#include "platform/gtk/Handlers.h"

#include <vector>

namespace platform {
namespace gtk {
namespace {

std::vector<GMainLoop*> g_runningLoops;  // RunLoop's, innermost last

}  // namespace

void RunLoop(GMainLoop* loop) {
  if (ExceptionKept()) return;
  g_runningLoops.push_back(loop);
  AtScopeEnd popped([] { g_runningLoops.pop_back(); });
  g_main_loop_run(loop);
}

}  // namespace gtk

void EndNativeLoops() {
  for (GMainLoop* loop : gtk::g_runningLoops) g_main_loop_quit(loop);
  if (gtk_main_level() > 0) gtk_main_quit();
}

}  // namespace platform
