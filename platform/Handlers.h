#pragma once
// How our handlers run from the system's own code (window procedures, GTK's
// signals, GLib's sources, the system's menu and dialog loops), which an exception
// must never unwind: what they throw is kept, every native loop that runs is asked
// to end, and the C++ function that started the native call rethrows it once that
// call has returned, as if the system had not been in between. While an exception
// is kept no native loop of ours starts.
#include <exception>
#include <utility>

namespace platform {

// The first exception counts: the ones that follow while it is on its way up come
// from handlers that ran before their loops noticed.
void KeepException(std::exception_ptr exception);
bool ExceptionKept();
void RethrowKept();  // does nothing when nothing is kept

// Runs the handler; false when it threw, its exception then kept.
template <typename Handler>
bool RunHandler(Handler&& handler) noexcept {
  try {
    std::forward<Handler>(handler)();
    return true;
  } catch (...) {
    KeepException(std::current_exception());
    return false;
  }
}

// Runs a function at the end of the scope, also when an exception leaves it: the
// loop flags and counters stay right whatever a handler throws.
template <typename Undo>
class AtScopeEnd {
 public:
  explicit AtScopeEnd(Undo undo) : undo_(std::move(undo)) {}
  ~AtScopeEnd() { undo_(); }
  AtScopeEnd(const AtScopeEnd&) = delete;
  AtScopeEnd& operator=(const AtScopeEnd&) = delete;

 private:
  Undo undo_;
};

// By the platform: asks every native loop that runs to end (popup menus, message
// boxes, modal loops, the main loop), when an exception has been kept.
void EndNativeLoops();

}  // namespace platform
