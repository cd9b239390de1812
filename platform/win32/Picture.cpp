#include "platform/Picture.h"

#include "platform/win32/PictureNative.h"

namespace platform {

void Picture::NativeDeleter::operator()(Native* native) const { delete native; }

// The pictures are bitmap resources, loaded as DIB sections so that no colour is
// mapped to the display's format.
bool Picture::LoadResource(const std::wstring& resourceName) {
  Release();
  auto bitmap = static_cast<HBITMAP>(::LoadImageW(::GetModuleHandleW(nullptr),
                                                  resourceName.c_str(), IMAGE_BITMAP, 0, 0,
                                                  LR_CREATEDIBSECTION));
  if (bitmap == nullptr) return false;
  native_.reset(new Native{win32::MemoryBitmap::Adopt(bitmap)});
  width_ = native_->bitmap.Width();
  height_ = native_->bitmap.Height();
  return true;
}

}  // namespace platform
