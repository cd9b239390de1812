#pragma once
// What the Linux test helpers offer beyond tests/TestSupport.h, for the tests of the
// Linux platform's own state: the pixels of a cairo region that the platform keeps
// behind a handle or in a device context's clip.
#include <cairo.h>

#include "tests/TestSupport.h"

namespace testing_support {

// Every pixel (x, y) of a cairo region; empty for none.
PixelSet PixelsOf(const cairo_region_t* region);

}  // namespace testing_support
