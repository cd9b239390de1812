#pragma once
// Pictures compiled into the executable, kept so that their colours stay exact,
// and the image holder control that carries one.
#include <memory>
#include <string>

#include "platform/Control.h"

namespace platform {

class Picture {
 public:
  Picture() = default;
  ~Picture() = default;
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  // Loads the picture of the given name that the executable carries; false when
  // there is none.
  bool LoadResource(const std::wstring& resourceName);
  void Release();

  bool IsLoaded() const { return native_ != nullptr; }
  int WidthPixels() const { return width_; }
  int HeightPixels() const { return height_; }

  // The platform's bitmap, defined by each platform; null while not loaded.
  struct Native;
  struct NativeDeleter {
    void operator()(Native* native) const;
  };
  const Native* GetNative() const { return native_.get(); }

 private:
  std::unique_ptr<Native, NativeDeleter> native_;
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
