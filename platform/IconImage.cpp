// What an icon image is on every platform: the shared icon at the width of its box,
// taken when its form loads; the platform finds and draws the icon.
#include "platform/IconImage.h"

#include "platform/Screen.h"

namespace platform {

IconImage::IconImage(Form& owner, IconImageDesign design) : Control(owner), design_(design) {}

void IconImage::Create() {
  icon_ = SharedIcon(design_.resourceId, Screen::TwipsToPixelsX(design_.width));
}

}  // namespace platform
