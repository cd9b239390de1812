// What an icon image is on every platform: the shared icon at the width of its box,
// taken when its form loads; the platform finds and draws the icon.
#include "platform/IconImage.h"

#include "platform/Form.h"

namespace platform {

IconImage::IconImage(Form& owner, IconImageDesign design) : Control(owner), design_(design) {}

// The icon is taken at the size its box has on the screen, so that it is drawn from
// the icon's own image of that size where it has one.
void IconImage::Create() {
  icon_ = SharedIcon(design_.resourceId, Owner().TwipsToDevice(design_.width));
}

void IconImage::ScaleChanged() { Create(); }

}  // namespace platform
