#pragma once
// An image holder that shows one of the executable's icons over its form's surface,
// and the shared icons that forms use as their window icon.
#include "platform/Control.h"

namespace platform {

// The executable's icon resourceId at size × size pixels, or none when there is
// none. The system shares the icon between callers and owns it: it stays valid
// while the program runs and nobody destroys it.
IconHandle SharedIcon(int resourceId, int sizePixels);

// Geometry in twips within the form's client area; the icon is stretched to it.
struct IconImageDesign {
  int resourceId = 0;
  double left = 0, top = 0, width = 480, height = 480;
};

class IconImage : public Control {
 public:
  IconImage(Form& owner, IconImageDesign design);

  void Create() override;
  void Paint(DeviceContext dc) override;
  void ScaleChanged() override;

 private:
  IconImageDesign design_;
  IconHandle icon_{};  // shared, see SharedIcon
};

}  // namespace platform
