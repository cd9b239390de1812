// Regions, brushes and device contexts on Linux: cairo regions and image surfaces
// kept in tables under handle numbers of our own. The numbers have bit 31 set and
// are sign-extended, as a 64-bit Windows may hand them out, so that every handle
// that a canvas keeps as text takes the signed round trip.
#include "platform/Gdi.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/gtk/Bytes.h"
#include "platform/gtk/Native.h"

namespace platform::gtk {
namespace {

std::int64_t NextHandleNumber() {
  static std::int64_t next = -0x7FFF0000LL;
  return next++;
}

struct Brush {
  gdi::BrushStyle style;
  Color color;
};

std::unordered_map<std::int64_t, cairo_region_t*>& Regions() {
  static auto* table = new std::unordered_map<std::int64_t, cairo_region_t*>;
  return *table;
}
std::unordered_map<std::int64_t, Brush>& Brushes() {
  static auto* table = new std::unordered_map<std::int64_t, Brush>;
  return *table;
}
std::unordered_map<std::int64_t, DcState>& Dcs() {
  static auto* table = new std::unordered_map<std::int64_t, DcState>;
  return *table;
}

const Brush* FindBrush(BrushHandle brush) {
  const auto found = Brushes().find(HandleValue(brush));
  return found == Brushes().end() ? nullptr : &found->second;
}

}  // namespace

RegionHandle KeepRegion(cairo_region_t* region) {
  const std::int64_t number = NextHandleNumber();
  Regions()[number] = region;
  return HandleFrom<RegionHandle>(number);
}

bool ReleaseRegion(RegionHandle region) {
  const auto found = Regions().find(HandleValue(region));
  if (found == Regions().end()) return false;
  cairo_region_destroy(found->second);
  Regions().erase(found);
  return true;
}

cairo_region_t* TakeRegion(RegionHandle region) {
  const auto found = Regions().find(HandleValue(region));
  if (found == Regions().end()) return nullptr;
  cairo_region_t* taken = found->second;
  Regions().erase(found);
  return taken;
}

BrushHandle KeepBrush(gdi::BrushStyle style, Color color) {
  const std::int64_t number = NextHandleNumber();
  Brushes()[number] = Brush{style, color};
  return HandleFrom<BrushHandle>(number);
}

bool BrushExists(BrushHandle brush) { return FindBrush(brush) != nullptr; }

bool ReleaseBrush(BrushHandle brush) { return Brushes().erase(HandleValue(brush)) != 0; }

// The colour a brush fills with; false for a hollow brush or no brush.
bool BrushColor(BrushHandle brush, Color& color) {
  const Brush* found = FindBrush(brush);
  if (found == nullptr || found->style != gdi::BrushStyle::Solid) return false;
  color = found->color;
  return true;
}

int LiveRegionCount() { return static_cast<int>(Regions().size()); }
int LiveBrushCount() { return static_cast<int>(Brushes().size()); }

DeviceContext CreateDc(cairo_surface_t* surface) {
  const std::int64_t number = NextHandleNumber();
  Dcs()[number].surface = surface;
  return HandleFrom<DeviceContext>(number);
}

void SetDcSurface(DeviceContext dc, cairo_surface_t* surface) {
  if (DcState* state = FindDc(dc)) state->surface = surface;
}

void DeleteDc(DeviceContext dc) {
  const auto found = Dcs().find(HandleValue(dc));
  if (found == Dcs().end()) return;
  if (found->second.clip != nullptr) cairo_region_destroy(found->second.clip);
  Dcs().erase(found);
}

DcState* FindDc(DeviceContext dc) {
  const auto found = Dcs().find(HandleValue(dc));
  return found == Dcs().end() ? nullptr : &found->second;
}

cairo_region_t* FindRegion(RegionHandle region) {
  const auto found = Regions().find(HandleValue(region));
  return found == Regions().end() ? nullptr : found->second;
}

// Row by row with memcpy: a cairo context with a clip path costs more than the
// copy of a 16-pixel picture itself, and the strip copies a dozen at every redraw.
void CopyImage(DeviceContext dc, cairo_surface_t* image, int left, int top) {
  DcState* state = FindDc(dc);
  if (state == nullptr || state->surface == nullptr || image == nullptr) return;
  ++state->writes;
  cairo_surface_t* target = state->surface;
  const auto is32Bits = [](cairo_surface_t* surface) {
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    return format == CAIRO_FORMAT_RGB24 || format == CAIRO_FORMAT_ARGB32;
  };
  if (!is32Bits(target) || !is32Bits(image)) return;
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
  const auto copyWithin = [&](const cairo_rectangle_int_t& limit) {
    const int x0 = std::max({placed.x, bounds.x, limit.x});
    const int y0 = std::max({placed.y, bounds.y, limit.y});
    const int x1 = std::min({placed.x + placed.width, bounds.x + bounds.width, limit.x + limit.width});
    const int y1 = std::min({placed.y + placed.height, bounds.y + bounds.height, limit.y + limit.height});
    if (x0 >= x1 || y0 >= y1) return;
    const std::size_t bytes = static_cast<std::size_t>(x1 - x0) * 4;
    for (int y = y0; y < y1; ++y) {
      std::memcpy(to + static_cast<std::ptrdiff_t>(y) * toStride + x0 * 4,
                  from + static_cast<std::ptrdiff_t>(y - top) * fromStride + (x0 - left) * 4, bytes);
    }
    cairo_surface_mark_dirty_rectangle(target, x0, y0, x1 - x0, y1 - y0);
  };
  if (state->clip == nullptr) {
    copyWithin(bounds);
    return;
  }
  const int count = cairo_region_num_rectangles(state->clip);
  for (int i = 0; i < count; ++i) {
    cairo_rectangle_int_t rect;
    cairo_region_get_rectangle(state->clip, i, &rect);
    copyWithin(rect);
  }
}

namespace {

// Fills the surface's pixels within limit and within clip (none: no further limit).
void FillSurface(DcState& state, Color color, const cairo_rectangle_int_t& limit,
                 const cairo_region_t* clip);

}  // namespace

void FillImage(DeviceContext dc, Color color) {
  DcState* state = FindDc(dc);
  if (state == nullptr || state->surface == nullptr) return;
  const cairo_rectangle_int_t everything{0, 0, cairo_image_surface_get_width(state->surface),
                                         cairo_image_surface_get_height(state->surface)};
  FillSurface(*state, color, everything, state->clip);
}

void FillImageWithin(DeviceContext dc, Color color, const cairo_rectangle_int_t& area,
                     const cairo_region_t* clip) {
  DcState* state = FindDc(dc);
  if (state == nullptr || state->surface == nullptr) return;
  FillSurface(*state, color, area, clip);
}

namespace {

// Without a cairo context for the same reason as CopyImage: every redraw of the
// strip starts by clearing its surface.
void FillSurface(DcState& state, Color color, const cairo_rectangle_int_t& limit,
                 const cairo_region_t* clip) {
  cairo_surface_t* target = state.surface;
  const cairo_format_t format = cairo_image_surface_get_format(target);
  if (format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_ARGB32) return;
  ++state.writes;
  const std::uint32_t pixel = 0xFF000000u | ((color & 0xFFu) << 16) | (color & 0xFF00u) |
                              ((color >> 16) & 0xFFu);
  const cairo_rectangle_int_t bounds{0, 0, cairo_image_surface_get_width(target),
                                     cairo_image_surface_get_height(target)};
  cairo_surface_flush(target);
  unsigned char* data = cairo_image_surface_get_data(target);
  const int stride = cairo_image_surface_get_stride(target);
  const auto fillWithin = [&](const cairo_rectangle_int_t& part) {
    const int x0 = std::max({bounds.x, limit.x, part.x});
    const int y0 = std::max({bounds.y, limit.y, part.y});
    const int x1 = std::min({bounds.x + bounds.width, limit.x + limit.width, part.x + part.width});
    const int y1 =
        std::min({bounds.y + bounds.height, limit.y + limit.height, part.y + part.height});
    if (x0 >= x1 || y0 >= y1) return;
    for (int y = y0; y < y1; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
      std::fill(row + x0, row + x1, pixel);
    }
    cairo_surface_mark_dirty_rectangle(target, x0, y0, x1 - x0, y1 - y0);
  };
  if (clip == nullptr) {
    fillWithin(bounds);
    return;
  }
  for (int i = 0; i < cairo_region_num_rectangles(clip); ++i) {
    cairo_rectangle_int_t rect;
    cairo_region_get_rectangle(clip, i, &rect);
    fillWithin(rect);
  }
}

}  // namespace

void ClipToRegion(cairo_t* cr, const cairo_region_t* region) {
  const int count = cairo_region_num_rectangles(region);
  for (int i = 0; i < count; ++i) {
    cairo_rectangle_int_t rect;
    cairo_region_get_rectangle(region, i, &rect);
    cairo_rectangle(cr, rect.x, rect.y, rect.width, rect.height);
  }
  cairo_clip(cr);
}

void SetSourceColor(cairo_t* cr, Color color) {
  cairo_set_source_rgb(cr, (color & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                       ((color >> 16) & 0xFF) / 255.0);
}

DcDrawing::DcDrawing(DeviceContext dc) {
  DcState* state = FindDc(dc);
  if (state == nullptr || state->surface == nullptr) return;
  ++state->writes;
  cr_ = cairo_create(state->surface);
  if (state->clip != nullptr) ClipToRegion(cr_, state->clip);
}

DcDrawing::~DcDrawing() {
  if (cr_ != nullptr) cairo_destroy(cr_);
}

}  // namespace platform::gtk

namespace platform::gdi {
namespace {

using gtk::FindRegion;
using gtk::ReadI32;
using gtk::ReadU32;

// The answer of the region calls: 1 empty, 2 one rectangle, 3 more.
int Complexity(const cairo_region_t* region) {
  const int count = cairo_region_num_rectangles(region);
  return count == 0 ? 1 : count == 1 ? 2 : 3;
}

constexpr std::uint32_t kHeaderBytes = 32;
constexpr std::uint32_t kRectBytes = 16;
constexpr std::uint32_t kRectanglesType = 1;

}  // namespace

// The data is a 32-byte header (size, type, count, bytes of rectangles, bounds)
// and count rectangles of four 32-bit edges. Data that does not say so, or that the
// byte count does not cover, makes no region. Empty rectangles add nothing.
RegionHandle ExtCreateRegion(const void* regionData, std::uint32_t byteCount) {
  if (regionData == nullptr || byteCount < kHeaderBytes) return {};
  const auto* bytes = static_cast<const unsigned char*>(regionData);
  const std::uint32_t size = ReadU32(bytes);
  const std::uint32_t type = ReadU32(bytes + 4);
  const std::uint32_t count = ReadU32(bytes + 8);
  if (size != kHeaderBytes || type != kRectanglesType) return {};
  if (count > (byteCount - kHeaderBytes) / kRectBytes) return {};
  // One region made from all rectangles at once: uniting them one by one makes a
  // new region for each, and every shape of every redraw comes through here.
  // The catalogue's shapes fit on the stack; longer data takes the heap.
  std::array<cairo_rectangle_int_t, 64> onStack{};
  std::vector<cairo_rectangle_int_t> onHeap;
  cairo_rectangle_int_t* areas = onStack.data();
  if (count > onStack.size()) {
    onHeap.resize(count);
    areas = onHeap.data();
  }
  int used = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const unsigned char* rect = bytes + kHeaderBytes + i * kRectBytes;
    const std::int32_t left = ReadI32(rect), top = ReadI32(rect + 4);
    const std::int32_t right = ReadI32(rect + 8), bottom = ReadI32(rect + 12);
    if (right <= left || bottom <= top) continue;
    areas[used++] = cairo_rectangle_int_t{left, top, right - left, bottom - top};
  }
  return gtk::KeepRegion(cairo_region_create_rectangles(areas, used));
}

int OffsetRgn(RegionHandle region, int dx, int dy) {
  cairo_region_t* found = FindRegion(region);
  if (found == nullptr) return 0;
  cairo_region_translate(found, dx, dy);
  return Complexity(found);
}

// The result is built apart and then copied into the destination, which may be one
// of the sources.
int CombineRgn(RegionHandle destination, RegionHandle source1, RegionHandle source2,
               CombineMode mode) {
  cairo_region_t* target = FindRegion(destination);
  const cairo_region_t* first = FindRegion(source1);
  const cairo_region_t* second = FindRegion(source2);
  if (target == nullptr || first == nullptr) return 0;
  if (mode != CombineMode::Copy && second == nullptr) return 0;
  // A union into one of its own sources, as the canvas gathers its outline, is
  // made in place.
  if (mode == CombineMode::Or && first != second && (target == first || target == second)) {
    cairo_region_union(target, target == first ? second : first);
    return Complexity(target);
  }
  cairo_region_t* result = cairo_region_copy(first);
  switch (mode) {
    case CombineMode::And:
      cairo_region_intersect(result, second);
      break;
    case CombineMode::Or:
      cairo_region_union(result, second);
      break;
    case CombineMode::Xor:
      cairo_region_xor(result, second);
      break;
    case CombineMode::Diff:
      cairo_region_subtract(result, second);
      break;
    case CombineMode::Copy:
      break;
    default:
      cairo_region_destroy(result);
      return 0;
  }
  const cairo_rectangle_int_t nothing{0, 0, 0, 0};
  cairo_region_intersect_rectangle(target, &nothing);
  cairo_region_union(target, result);
  cairo_region_destroy(result);
  return Complexity(target);
}

bool DeleteObject(RegionHandle region) { return gtk::ReleaseRegion(region); }
bool DeleteObject(BrushHandle brush) { return gtk::ReleaseBrush(brush); }

int SelectClipRgn(DeviceContext dc, RegionHandle region) {
  gtk::DcState* state = gtk::FindDc(dc);
  if (state == nullptr) return 0;
  const cairo_region_t* source = FindRegion(region);
  if (region != RegionHandle{} && source == nullptr) return 0;
  if (state->clip != nullptr) cairo_region_destroy(state->clip);
  state->clip = source != nullptr ? cairo_region_copy(source) : nullptr;
  return state->clip != nullptr ? Complexity(state->clip) : 2;
}

BrushHandle CreateBrushIndirect(const LogBrush& brush) {
  if (brush.style != BrushStyle::Solid && brush.style != BrushStyle::Null) return {};
  return gtk::KeepBrush(brush.style, brush.color);
}

BrushHandle SelectObject(DeviceContext dc, BrushHandle brush) {
  gtk::DcState* state = gtk::FindDc(dc);
  if (state == nullptr) return {};
  const BrushHandle previous = state->brush;
  state->brush = brush;
  return previous;
}

bool FillRgn(DeviceContext dc, RegionHandle region, BrushHandle brush) {
  const cairo_region_t* area = FindRegion(region);
  Color color = 0;
  const bool solid = gtk::BrushColor(brush, color);
  gtk::DcDrawing drawing(dc);
  if (!drawing || area == nullptr || !gtk::BrushExists(brush)) return false;
  if (!solid) return true;  // a hollow brush paints nothing
  cairo_t* cr = drawing.get();
  gtk::ClipToRegion(cr, area);
  gtk::SetSourceColor(cr, color);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_surface_mark_dirty(cairo_get_target(cr));
  return true;
}

}  // namespace platform::gdi
