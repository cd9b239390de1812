#pragma once
// The face and character set a label's font is made with on Windows.
#include <string>

#include "platform/Label.h"
#include "platform/win32/Native.h"

namespace platform::win32 {

struct FaceChoice {
  std::wstring face;
  BYTE charset;
};

// The face the font names if the system has it, with the font's character set; else
// the first installed stand-in, or the system's message font when none is, with the
// default character set, so that the font mapper keeps the face chosen here rather
// than trade it for one of the named character set, which may have no Latin letters.
FaceChoice ChooseFace(const Font& font);

}  // namespace platform::win32
