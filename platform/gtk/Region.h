#pragma once
// Regions on Linux are pixman regions, the type under cairo's regions: the region
// calls work on them with pixman's own operations, and each use that wants
// something else (a clip path, X's rectangles, a GDK region) takes their boxes
// where it uses them.
#include <cairo.h>
#include <pixman.h>

#include <span>

#include "platform/gtk/Scoped.h"

namespace platform::gtk {

// A region held by counted references: by the handle that names it, and by what
// keeps a region beyond the calls that made it (a device context's clip, the
// drawing steps that remember the clip they were drawn through, a window's shape).
// Never changed while shared, so holders may compare them by address.
struct Region {
  int references = 1;
  pixman_region32_t pixels;
};

Region* ReferenceRegion(Region* region);
// Lets one reference go; the last frees the region.
void UnreferenceRegion(Region* region);

using SharedRegion = CountedRef<Region, &ReferenceRegion, &UnreferenceRegion>;

// The pixels of a shared region; null for none.
inline const pixman_region32_t* PixelsOrNull(const SharedRegion& region) {
  return region ? &region.get()->pixels : nullptr;
}

// A new, empty region.
SharedRegion NewRegion();
// A new region of the same pixels; none when pixman cannot allocate them.
SharedRegion CopyRegion(const pixman_region32_t& pixels);

// The boxes of a region: rows from top to bottom, each from left to right, none
// overlapping, none empty. Valid until the region next changes.
inline std::span<const pixman_box32_t> Boxes(const pixman_region32_t& region) {
  int count = 0;
  const pixman_box32_t* boxes = pixman_region32_rectangles(&region, &count);
  return {boxes, static_cast<std::size_t>(count)};
}

// The answer of the region calls for a region: 1 empty, 2 one rectangle, 3 more.
inline int Complexity(const pixman_region32_t& region) {
  const int count = pixman_region32_n_rects(&region);
  return count == 0 ? 1 : count == 1 ? 2 : 3;
}

// True when both hold the same pixels: at once when they are the same region, as
// a region made again from the memo is.
inline bool SamePixels(const pixman_region32_t& a, const pixman_region32_t& b) {
  return &a == &b || pixman_region32_equal(&a, &b) != 0;
}

// Adds the region's rectangles to cr's path.
void AddRegionPath(cairo_t* cr, const pixman_region32_t& region);

// A cairo region of the same pixels, for GDK's calls that take one. The caller
// destroys it; null when cairo cannot allocate it.
cairo_region_t* NewCairoRegion(const pixman_region32_t& region);

}  // namespace platform::gtk
