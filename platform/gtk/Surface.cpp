// Device contexts on Linux and the writes through them: clearing, filling and
// copying pictures onto image surfaces without a cairo context where that is the
// costly part, each write counted on the context.
#include "platform/gtk/Surface.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/gtk/HandleTables.h"

namespace platform::gtk {
namespace {

std::unordered_map<std::int64_t, DcState>& Dcs() {
  static auto* table = new std::unordered_map<std::int64_t, DcState>;
  return *table;
}

// The device context looked up last: a redraw asks for the same one dozens of
// times. The table's nodes stay where they are until erased (DeleteDc).
std::int64_t g_lastDcNumber = 0;
DcState* g_lastDc = nullptr;

}  // namespace

DeviceContext CreateDc(cairo_surface_t* surface) {
  const std::int64_t number = NewHandleNumber();
  Dcs()[number].surface_ = surface;
  return HandleFrom<DeviceContext>(number);
}

void SetDcSurface(DeviceContext dc, cairo_surface_t* surface) {
  if (DcState* state = FindDc(dc)) state->surface_ = surface;
}

void DeleteDc(DeviceContext dc) {
  const auto found = Dcs().find(HandleValue(dc));
  if (found == Dcs().end()) return;
  if (g_lastDc == &found->second) g_lastDc = nullptr;
  Dcs().erase(found);
}

DcState* FindDc(DeviceContext dc) {
  const std::int64_t number = HandleValue(dc);
  if (g_lastDc != nullptr && number == g_lastDcNumber) return g_lastDc;
  const auto found = Dcs().find(number);
  if (found == Dcs().end()) return nullptr;
  g_lastDcNumber = number;
  g_lastDc = &found->second;
  return g_lastDc;
}

// Only the context looked up last is asked for: looking for another would read
// the very table that the lookup will.
void PrefetchDc(DeviceContext dc) {
  if (g_lastDc != nullptr && HandleValue(dc) == g_lastDcNumber) __builtin_prefetch(g_lastDc, 1);
}

namespace {

bool Is32Bits(cairo_surface_t* surface) {
  const cairo_format_t format = cairo_image_surface_get_format(surface);
  return format == CAIRO_FORMAT_RGB24 || format == CAIRO_FORMAT_ARGB32;
}

pixman_box32_t BoxOf(const cairo_rectangle_int_t& rect) {
  return {rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
}

}  // namespace

PixelView DcState::Pixels() {
  if (surface_ == nullptr || !Is32Bits(surface_)) return {};
  CatchUp();
  cairo_surface_flush(surface_);
  PixelView view;
  view.data = cairo_image_surface_get_data(surface_);
  view.width = cairo_image_surface_get_width(surface_);
  view.height = cairo_image_surface_get_height(surface_);
  view.stride = cairo_image_surface_get_stride(surface_);
  cairo_surface_get_device_scale(surface_, &view.scaleX, &view.scaleY);
  return view;
}

cairo_surface_t* WriteTarget(DcState& state) {
  state.CatchUp();
  ++state.writes_;
  return state.surface_;
}

// Row by row with memcpy: a cairo context with a clip path costs more than the
// copy of a 16-pixel picture itself, and the strip copies a dozen at every redraw.
void CopyImage(DeviceContext dc, cairo_surface_t* image, int left, int top) {
  const DcState* state = FindDc(dc);
  if (state != nullptr) CopyImageThrough(dc, image, left, top, PixelsOrNull(state->clip));
}

void CopyImageThrough(DeviceContext dc, cairo_surface_t* image, int left, int top,
                      const pixman_region32_t* clip) {
  DcState* state = FindDc(dc);
  if (state == nullptr || !state->Pixels() || image == nullptr || !Is32Bits(image)) return;
  cairo_surface_t* target = WriteTarget(*state);
  const cairo_rectangle_int_t placed{left, top, cairo_image_surface_get_width(image),
                                     cairo_image_surface_get_height(image)};
  const cairo_rectangle_int_t bounds{0, 0, cairo_image_surface_get_width(target),
                                     cairo_image_surface_get_height(target)};
  cairo_surface_flush(target);
  cairo_surface_flush(image);
  unsigned char* to = cairo_image_surface_get_data(target);
  const unsigned char* from = cairo_image_surface_get_data(image);
  const int toStride = cairo_image_surface_get_stride(target);
  const int fromStride = cairo_image_surface_get_stride(image);
  // The rectangles of a region do not overlap, so each pixel is copied once.
  const auto copyWithin = [&](const pixman_box32_t& limit) {
    const int x0 = std::max({placed.x, bounds.x, limit.x1});
    const int y0 = std::max({placed.y, bounds.y, limit.y1});
    const int x1 = std::min({placed.x + placed.width, bounds.x + bounds.width, limit.x2});
    const int y1 = std::min({placed.y + placed.height, bounds.y + bounds.height, limit.y2});
    if (x0 >= x1 || y0 >= y1) return;
    const std::size_t bytes = static_cast<std::size_t>(x1 - x0) * 4;
    for (int y = y0; y < y1; ++y) {
      std::memcpy(to + static_cast<std::ptrdiff_t>(y) * toStride + x0 * 4,
                  from + static_cast<std::ptrdiff_t>(y - top) * fromStride + (x0 - left) * 4, bytes);
    }
    cairo_surface_mark_dirty_rectangle(target, x0, y0, x1 - x0, y1 - y0);
  };
  if (clip == nullptr) {
    copyWithin(BoxOf(bounds));
    return;
  }
  for (const pixman_box32_t& box : Boxes(*clip)) copyWithin(box);
}

namespace {

// Fills the pixels of a 32-bit surface within limit and within clip (none: no
// further limit).
void FillSurface(DcState& state, Color color, const cairo_rectangle_int_t& limit,
                 const pixman_region32_t* clip);

}  // namespace

void FillImage(DeviceContext dc, Color color) {
  DcState* state = FindDc(dc);
  const PixelView view = state != nullptr ? state->Pixels() : PixelView{};
  if (!view) return;
  FillSurface(*state, color, cairo_rectangle_int_t{0, 0, view.width, view.height},
              PixelsOrNull(state->clip));
}

void FillImageWithin(DeviceContext dc, Color color, const cairo_rectangle_int_t& area,
                     const pixman_region32_t* clip) {
  DcState* state = FindDc(dc);
  if (state == nullptr || !state->Pixels()) return;
  FillSurface(*state, color, area, clip);
}

namespace {

// Without a cairo context for the same reason as CopyImage: every redraw of the
// strip starts by clearing its surface.
void FillSurface(DcState& state, Color color, const cairo_rectangle_int_t& limit,
                 const pixman_region32_t* clip) {
  cairo_surface_t* target = WriteTarget(state);
  const std::uint32_t pixel = 0xFF000000u | ((color & 0xFFu) << 16) | (color & 0xFF00u) |
                              ((color >> 16) & 0xFFu);
  const cairo_rectangle_int_t bounds{0, 0, cairo_image_surface_get_width(target),
                                     cairo_image_surface_get_height(target)};
  cairo_surface_flush(target);
  unsigned char* data = cairo_image_surface_get_data(target);
  const int stride = cairo_image_surface_get_stride(target);
  const auto fillWithin = [&](const pixman_box32_t& part) {
    const int x0 = std::max({bounds.x, limit.x, part.x1});
    const int y0 = std::max({bounds.y, limit.y, part.y1});
    const int x1 = std::min({bounds.x + bounds.width, limit.x + limit.width, part.x2});
    const int y1 = std::min({bounds.y + bounds.height, limit.y + limit.height, part.y2});
    if (x0 >= x1 || y0 >= y1) return;
    for (int y = y0; y < y1; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
      std::fill(row + x0, row + x1, pixel);
    }
    cairo_surface_mark_dirty_rectangle(target, x0, y0, x1 - x0, y1 - y0);
  };
  if (clip == nullptr) {
    fillWithin(BoxOf(limit));
    return;
  }
  for (const pixman_box32_t& box : Boxes(*clip)) fillWithin(box);
}

}  // namespace

void ClipToRegion(cairo_t* cr, const pixman_region32_t& region) {
  AddRegionPath(cr, region);
  cairo_clip(cr);
}

void SetSourceColor(cairo_t* cr, Color color) {
  cairo_set_source_rgb(cr, (color & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                       ((color >> 16) & 0xFF) / 255.0);
}

DcDrawing::DcDrawing(DeviceContext dc) {
  DcState* state = FindDc(dc);
  if (state == nullptr || !state->HasSurface()) return;
  cr_ = cairo_create(WriteTarget(*state));
  if (state->clip) ClipToRegion(cr_, state->clip.get()->pixels);
}

DcDrawing::~DcDrawing() {
  if (cr_ != nullptr) cairo_destroy(cr_);
}

}  // namespace platform::gtk
