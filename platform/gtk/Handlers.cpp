// Our handlers' exceptions on Linux: the first one thrown is kept, and every native
// loop that runs is asked to end so that the C++ caller can rethrow it.
#include "platform/gtk/Handlers.h"

#include <vector>

#include "platform/gtk/Scoped.h"

namespace platform::gtk {
namespace {

std::exception_ptr g_keptException;
std::vector<GMainLoop*> g_runningLoops;  // RunLoop's, innermost last

}  // namespace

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

}  // namespace platform::gtk
