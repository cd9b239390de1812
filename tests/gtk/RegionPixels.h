#pragma once
// What the Linux test helpers offer beyond tests/TestSupport.h, for the tests of the
// Linux platform's own state: the pixels of a region that the platform keeps
// behind a handle or in a device context's clip.
#include <pixman.h>

#include "platform/gtk/Region.h"
#include "tests/TestSupport.h"

namespace testing_support {

// Every pixel (x, y) of a region; empty for none.
PixelSet PixelsOf(const pixman_region32_t* region);
PixelSet PixelsOf(const platform::gtk::Region* region);

}  // namespace testing_support
