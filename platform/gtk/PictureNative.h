#pragma once
// A picture on Linux: its pixels in a cairo image surface (RGB24), the source of
// copies.
#include "platform/Picture.h"
#include "platform/gtk/Native.h"

namespace platform {

struct Picture::Native {
  cairo_surface_t* surface = nullptr;
  ~Native() {
    if (surface != nullptr) cairo_surface_destroy(surface);
  }
};

}  // namespace platform
