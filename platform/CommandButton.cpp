// What a command button is on every platform: its command id and its click; the
// platform makes the native button, which sends that id when pressed.
#include "platform/CommandButton.h"

#include <utility>

namespace platform {
namespace {
// The default button takes the id that Enter sends; the others count from an id
// that no dialog command uses.
int CommandIdFor(bool isDefault, int defaultId) {
  static int next = 100;
  return isDefault ? defaultId : next++;
}
}  // namespace

CommandButton::CommandButton(Form& owner, CommandButtonDesign design,
                             std::function<void()> onClick)
    : Control(owner),
      design_(std::move(design)),
      onClick_(std::move(onClick)),
      commandId_(CommandIdFor(design_.isDefault, kDefaultCommandId)) {}

bool CommandButton::Command(int commandId) {
  if (commandId != commandId_ || window_ == WindowHandle{}) return false;
  if (onClick_) onClick_();
  return true;
}

}  // namespace platform
