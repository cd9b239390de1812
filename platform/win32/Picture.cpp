#include "platform/Picture.h"

#include "platform/win32/PictureNative.h"

namespace platform {

void Picture::NativeDeleter::operator()(Native* native) const { delete native; }

// The pictures are bitmap resources, loaded as DIB sections so that no colour is
// mapped to the display's format, and kept as 32-bit copies: the surfaces they are
// copied onto are 32-bit, and a copy between equal formats moves whole rows instead
// of converting every pixel of every copy at every tick.
bool Picture::LoadResource(const std::wstring& resourceName) {
  Release();
  auto bitmap = static_cast<HBITMAP>(::LoadImageW(::GetModuleHandleW(nullptr),
                                                  resourceName.c_str(), IMAGE_BITMAP, 0, 0,
                                                  LR_CREATEDIBSECTION));
  if (bitmap == nullptr) return false;
  win32::MemoryBitmap loaded = win32::MemoryBitmap::Adopt(bitmap);
  win32::MemoryBitmap copy = win32::MemoryBitmap::Dib32(loaded.Width(), loaded.Height());
  if (copy) {
    ::BitBlt(copy.dc(), 0, 0, loaded.Width(), loaded.Height(), loaded.dc(), 0, 0, SRCCOPY);
    ::GdiFlush();
    loaded = std::move(copy);
  }
  native_.reset(new Native{std::move(loaded)});
  width_ = native_->bitmap.Width();
  height_ = native_->bitmap.Height();
  return true;
}

}  // namespace platform
