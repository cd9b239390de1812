#pragma once
// Owners for the objects that the Linux platform keeps by counted reference (cairo's
// image surfaces, the regions of Region.h), and the guards that undo a change at
// the end of a scope: each releases or undoes exactly once, also when an early
// return or an exception leaves.
#include <cairo.h>

#include <utility>

namespace platform::gtk {

// A counted reference to an object, null for none. Copies share the object (its
// own functions count the references); the last holder to let go destroys it.
template <typename Object, Object* (*AddReference)(Object*), void (*Destroy)(Object*)>
class CountedRef {
 public:
  CountedRef() = default;

  // Takes over the reference that the caller holds: what a create or copy function
  // returned.
  static CountedRef Adopt(Object* object) {
    CountedRef held;
    held.object_ = object;
    return held;
  }
  // A reference of its own to an object that someone else holds.
  static CountedRef Share(Object* object) {
    return Adopt(object != nullptr ? AddReference(object) : nullptr);
  }

  ~CountedRef() { Reset(); }
  CountedRef(const CountedRef& other)
      : object_(other.object_ != nullptr ? AddReference(other.object_) : nullptr) {}
  CountedRef(CountedRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  CountedRef& operator=(CountedRef other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }

  Object* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  void Reset() {
    if (object_ != nullptr) Destroy(object_);
    object_ = nullptr;
  }

 private:
  Object* object_ = nullptr;
};

// An image surface shared by reference: a step that keeps one can draw it again
// later, and its address is not reused by another image meanwhile.
using SharedImage = CountedRef<cairo_surface_t, &cairo_surface_reference, &cairo_surface_destroy>;

// A new RGB24 image surface of that size, its pixels undefined.
inline SharedImage NewImage(int width, int height) {
  return SharedImage::Adopt(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
}

// True when image is a surface of that size.
inline bool HasSize(const SharedImage& image, int width, int height) {
  return image && cairo_image_surface_get_width(image.get()) == width &&
         cairo_image_surface_get_height(image.get()) == height;
}

// Counts one more running loop for the life of the guard.
class LoopCount {
 public:
  explicit LoopCount(int& count) : count_(count) { ++count_; }
  ~LoopCount() { --count_; }
  LoopCount(const LoopCount&) = delete;
  LoopCount& operator=(const LoopCount&) = delete;

 private:
  int& count_;
};

}  // namespace platform::gtk
