// Regions, brushes and device contexts on Linux: cairo regions and image surfaces
// kept in tables under handle numbers of our own. The numbers have bit 31 set and
// are sign-extended, as a 64-bit Windows may hand them out, so that every handle
// that a canvas keeps as text takes the signed round trip.
#include "platform/Gdi.h"

#include <cstring>
#include <unordered_map>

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
  const DcState* state = FindDc(dc);
  if (state == nullptr || state->surface == nullptr) return;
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

// The answer of the region calls: 1 empty, 2 one rectangle, 3 more.
int Complexity(const cairo_region_t* region) {
  const int count = cairo_region_num_rectangles(region);
  return count == 0 ? 1 : count == 1 ? 2 : 3;
}

std::uint32_t ReadU32(const unsigned char* bytes) {
  std::uint32_t value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

std::int32_t ReadI32(const unsigned char* bytes) {
  std::int32_t value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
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
  cairo_region_t* region = cairo_region_create();
  for (std::uint32_t i = 0; i < count; ++i) {
    const unsigned char* rect = bytes + kHeaderBytes + i * kRectBytes;
    const std::int32_t left = ReadI32(rect), top = ReadI32(rect + 4);
    const std::int32_t right = ReadI32(rect + 8), bottom = ReadI32(rect + 12);
    if (right <= left || bottom <= top) continue;
    const cairo_rectangle_int_t area{left, top, right - left, bottom - top};
    cairo_region_union_rectangle(region, &area);
  }
  return gtk::KeepRegion(region);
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
