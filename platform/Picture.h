#pragma once
// Pictures from the executable's resources, kept as device-independent bitmaps so
// that their colours stay exact, and the image holder control that carries one.
#include <string>

#include "platform/Control.h"

namespace platform {

class Picture {
 public:
  Picture() = default;
  ~Picture();
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  // Loads the bitmap resource of the given name; false when there is none.
  bool LoadResource(const std::wstring& resourceName);
  void Release();

  bool IsLoaded() const { return bitmap_ != 0; }
  int WidthPixels() const { return width_; }
  int HeightPixels() const { return height_; }

  // A memory device context with the bitmap selected, owned by the picture: the
  // source of copies.
  DeviceContext SourceDc() const { return dc_; }

 private:
  BitmapHandle bitmap_ = 0;
  DeviceContext dc_ = 0;
  ObjectHandle previous_ = 0;
  int width_ = 0;
  int height_ = 0;
};

// An image holder on a form; its picture loads with the form.
class Image : public Control {
 public:
  Image(Form& owner, std::wstring resourceName);

  // Loads the owner form first.
  const Picture& GetPicture() const;

  void Create() override;
  void Destroy() override;

 private:
  std::wstring resourceName_;
  Picture picture_;
};

}  // namespace platform
