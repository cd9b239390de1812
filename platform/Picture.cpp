// What a picture and an image holder are on every platform: the picture's size
// beside the platform's bitmap, and the image holder that loads its picture with
// its form; the platform loads the bitmap.
#include "platform/Picture.h"

#include <utility>

namespace platform {

void Picture::Release() {
  native_.reset();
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
