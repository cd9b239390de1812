#pragma once
// A picture on Windows: its device-independent bitmap, selected into a memory
// device context of its own, the source of copies.
#include "platform/Picture.h"
#include "platform/win32/Scoped.h"

namespace platform {

struct Picture::Native {
  win32::MemoryBitmap bitmap;
};

}  // namespace platform
