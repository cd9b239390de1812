/*
 * Keeps one process-wide set of replacement functions, which the setters fill and Current lends
 * out by reference, so a change shows at the next look.
 */
#include "platform/Script.h"

#include <utility>

namespace platform::script {
namespace {
Hooks& Installed() {
  static Hooks hooks;
  return hooks;
}
}  // namespace

void SetKeyStates(std::function<std::int16_t(int)> keyState) {
  Installed().keyState = std::move(keyState);
}
void SetForegroundWindow(std::function<WindowHandle()> foreground) {
  Installed().foreground = std::move(foreground);
}
void SetMessageBoxes(std::function<void(const std::wstring&)> answer) {
  Installed().messageBox = std::move(answer);
}
void SetEnd(std::function<void()> end) { Installed().end = std::move(end); }
void SetRandomSource(std::function<double()> next) { Installed().random = std::move(next); }
// Assigning a fresh Hooks empties every function at once, while references from Current stay
// valid.
void Reset() { Installed() = Hooks{}; }
const Hooks& Current() { return Installed(); }

}  // namespace platform::script
