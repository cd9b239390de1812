#include "platform/Picture.h"

#include <utility>

#include "platform/Form.h"
#include "platform/WindowsHeaders.h"

namespace platform {

Picture::~Picture() { Release(); }

bool Picture::LoadResource(const std::wstring& resourceName) {
  Release();
  HBITMAP bitmap = static_cast<HBITMAP>(::LoadImageW(::GetModuleHandleW(nullptr),
                                                     resourceName.c_str(), IMAGE_BITMAP, 0, 0,
                                                     LR_CREATEDIBSECTION));
  if (bitmap == nullptr) return false;
  BITMAP info{};
  ::GetObjectW(bitmap, sizeof info, &info);
  HDC dc = ::CreateCompatibleDC(nullptr);
  previous_ = ToHandle(::SelectObject(dc, bitmap));
  bitmap_ = ToHandle(bitmap);
  dc_ = ToHandle(dc);
  width_ = info.bmWidth;
  height_ = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
  return true;
}

void Picture::Release() {
  if (bitmap_ == 0) return;
  ::SelectObject(ToHdc(dc_), ToObject(previous_));
  ::DeleteDC(ToHdc(dc_));
  ::DeleteObject(ToObject(bitmap_));
  bitmap_ = dc_ = previous_ = 0;
  width_ = height_ = 0;
}

Image::Image(Form& owner, std::wstring resourceName)
    : Control(owner), resourceName_(std::move(resourceName)) {}

const Picture& Image::GetPicture() const {
  LoadOwner();
  return picture_;
}

void Image::Create() { picture_.LoadResource(resourceName_); }
void Image::Destroy() { picture_.Release(); }

}  // namespace platform
