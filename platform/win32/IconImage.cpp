/*
 * Loads icons from the program's own resources and draws one in its design box, converted to
 * device pixels at each paint so that it follows the form's current scale.
 */
#include "platform/IconImage.h"

#include "platform/Form.h"
#include "platform/win32/Native.h"

namespace platform {

// LR_SHARED leaves the icon to the system, so callers must not destroy it.
IconHandle SharedIcon(int resourceId, int sizePixels) {
  return win32::ToHandle<IconHandle>(::LoadImageW(::GetModuleHandleW(nullptr),
                                                  MAKEINTRESOURCEW(resourceId), IMAGE_ICON,
                                                  sizePixels, sizePixels, LR_SHARED));
}

void IconImage::Paint(DeviceContext dc) {
  if (icon_ == IconHandle{}) return;
  const Form& form = Owner();
  ::DrawIconEx(win32::ToHdc(dc), form.TwipsToDevice(design_.left),
               form.TwipsToDevice(design_.top), win32::ToHicon(icon_),
               form.TwipsToDevice(design_.width), form.TwipsToDevice(design_.height), 0, nullptr,
               DI_NORMAL);
}

}  // namespace platform
