#include "platform/IconImage.h"

#include "platform/Screen.h"
#include "platform/win32/Native.h"

namespace platform {

IconHandle SharedIcon(int resourceId, int sizePixels) {
  return win32::ToHandle<IconHandle>(::LoadImageW(::GetModuleHandleW(nullptr),
                                                  MAKEINTRESOURCEW(resourceId), IMAGE_ICON,
                                                  sizePixels, sizePixels, LR_SHARED));
}

void IconImage::Paint(DeviceContext dc) {
  if (icon_ == IconHandle{}) return;
  ::DrawIconEx(win32::ToHdc(dc), Screen::TwipsToPixelsX(design_.left),
               Screen::TwipsToPixelsY(design_.top), win32::ToHicon(icon_),
               Screen::TwipsToPixelsX(design_.width), Screen::TwipsToPixelsY(design_.height), 0,
               nullptr, DI_NORMAL);
}

}  // namespace platform
