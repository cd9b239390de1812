#pragma once
// A picture on Linux: its pixels in a cairo image surface (RGB24), the source of
// copies.
#include "platform/Picture.h"
#include "platform/gtk/Scoped.h"

namespace platform {

struct Picture::Native {
  gtk::SharedImage surface;
};

}  // namespace platform
