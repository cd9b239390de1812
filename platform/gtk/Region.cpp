// The counted pixman regions of Region.h and their conversions for cairo and GDK.
#include "platform/gtk/Region.h"

#include <vector>

namespace platform::gtk {

Region* ReferenceRegion(Region* region) {
  ++region->references;
  return region;
}

void UnreferenceRegion(Region* region) {
  // The count going from 1 to 0 frees pixman's own storage first, then the struct holding it.
  if (--region->references > 0) return;
  pixman_region32_fini(&region->pixels);
  delete region;
}

SharedRegion NewRegion() {
  auto* region = new Region;
  pixman_region32_init(&region->pixels);
  return SharedRegion::Adopt(region);
}

SharedRegion CopyRegion(const pixman_region32_t& pixels) {
  SharedRegion copy = NewRegion();
  // The target must be initialised already, as NewRegion does; a failed copy gives a default
  // SharedRegion, not a partial one.
  if (!pixman_region32_copy(&copy.get()->pixels, &pixels)) return {};
  return copy;
}

void AddRegionPath(cairo_t* cr, const pixman_region32_t& region) {
  for (const pixman_box32_t& box : Boxes(region)) {
    // x2 and y2 lie just outside the box, so x1 = 2 and x2 = 5 give width 3. This only adds to
    // cr's path; painting or clipping is left to the caller.
    cairo_rectangle(cr, box.x1, box.y1, box.x2 - box.x1, box.y2 - box.y1);
  }
}

cairo_region_t* NewCairoRegion(const pixman_region32_t& region) {
  const std::span<const pixman_box32_t> boxes = Boxes(region);
  std::vector<cairo_rectangle_int_t> rects;
  rects.reserve(boxes.size());
  for (const pixman_box32_t& box : boxes) {
    rects.push_back({box.x1, box.y1, box.x2 - box.x1, box.y2 - box.y1});
  }
  cairo_region_t* converted =
      cairo_region_create_rectangles(rects.data(), static_cast<int>(rects.size()));
  // On failure cairo returns an error object, not null, hence the status check. The caller owns a
  // non-null result.
  if (cairo_region_status(converted) != CAIRO_STATUS_SUCCESS) {
    cairo_region_destroy(converted);
    return nullptr;
  }
  return converted;
}

}  // namespace platform::gtk
