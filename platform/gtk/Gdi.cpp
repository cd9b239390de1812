// The GDI calls on Linux: regions are cairo regions (pixman's under cairo) behind
// the handles of HandleTables.h, made, moved and united in place; clips, brushes
// and fills work on the device contexts of Surface.h.
#include "platform/Gdi.h"

#include <array>
#include <utility>
#include <vector>

#include "platform/gtk/Bytes.h"
#include "platform/gtk/HandleTables.h"
#include "platform/gtk/Surface.h"

namespace platform::gtk {
namespace {

// The answer of the region calls: 1 empty, 2 one rectangle, 3 more.
int Complexity(const cairo_region_t* region) {
  const int count = cairo_region_num_rectangles(region);
  return count == 0 ? 1 : count == 1 ? 2 : 3;
}

}  // namespace
}  // namespace platform::gtk

namespace platform::gdi {
namespace {

using gtk::Complexity;
using gtk::FindRegion;
using gtk::ReadI32;
using gtk::ReadU32;
using gtk::SharedRegion;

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
  // new region for each, and every shape of every redraw comes through here. The
  // catalogue's shapes fit on the stack; longer data takes the heap.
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
  return gtk::KeepRegion(SharedRegion::Adopt(cairo_region_create_rectangles(areas, used)));
}

int OffsetRgn(RegionHandle region, int dx, int dy) {
  cairo_region_t* moved = dx == 0 && dy == 0 ? FindRegion(region) : gtk::RegionToChange(region);
  if (moved == nullptr) return 0;
  cairo_region_translate(moved, dx, dy);
  return Complexity(moved);
}

namespace {

// destination ← destination combined with other, in place.
void CombineInPlace(cairo_region_t* destination, const cairo_region_t* other, CombineMode mode) {
  switch (mode) {
    case CombineMode::And:
      cairo_region_intersect(destination, other);
      break;
    case CombineMode::Or:
      cairo_region_union(destination, other);
      break;
    case CombineMode::Xor:
      cairo_region_xor(destination, other);
      break;
    case CombineMode::Diff:
      cairo_region_subtract(destination, other);
      break;
    case CombineMode::Copy:
      break;
  }
}

bool IsCombineMode(CombineMode mode) {
  return mode == CombineMode::And || mode == CombineMode::Or || mode == CombineMode::Xor ||
         mode == CombineMode::Diff || mode == CombineMode::Copy;
}

}  // namespace

// The destination may be either source. Where it is the first, or the second of a
// union, intersection or symmetric difference, it is changed in place; otherwise it
// is given a new region.
int CombineRgn(RegionHandle destination, RegionHandle source1, RegionHandle source2,
               CombineMode mode) {
  if (FindRegion(destination) == nullptr || FindRegion(source1) == nullptr) return 0;
  if (!IsCombineMode(mode) || (mode != CombineMode::Copy && FindRegion(source2) == nullptr)) {
    return 0;
  }
  const bool symmetric = mode == CombineMode::And || mode == CombineMode::Or || mode == CombineMode::Xor;
  if (mode == CombineMode::Copy || source1 == source2 ||
      (destination != source1 && !(symmetric && destination == source2))) {
    SharedRegion result = SharedRegion::Adopt(cairo_region_copy(FindRegion(source1)));
    if (mode != CombineMode::Copy) CombineInPlace(result.get(), FindRegion(source2), mode);
    const int complexity = Complexity(result.get());
    gtk::ReplaceRegion(destination, std::move(result));
    return complexity;
  }
  cairo_region_t* target = gtk::RegionToChange(destination);
  CombineInPlace(target, FindRegion(destination == source1 ? source2 : source1), mode);
  return Complexity(target);
}

bool DeleteObject(RegionHandle region) { return gtk::ReleaseRegion(region); }
bool DeleteObject(BrushHandle brush) { return gtk::ReleaseBrush(brush); }

int SelectClipRgn(DeviceContext dc, RegionHandle region) {
  gtk::DcState* state = gtk::FindDc(dc);
  if (state == nullptr) return 0;
  cairo_region_t* source = FindRegion(region);
  if (region != RegionHandle{} && source == nullptr) return 0;
  // Shared: a later change through the handle copies the region first.
  state->clip = gtk::ShareRegion(region);
  return state->clip ? Complexity(state->clip.get()) : 2;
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
  const gtk::DcState* state = gtk::FindDc(dc);
  if (state == nullptr || !state->HasSurface() || area == nullptr || !gtk::BrushExists(brush)) {
    return false;
  }
  if (!solid) return true;  // a hollow brush paints nothing, and counts no drawing
  gtk::DcDrawing drawing(dc);
  cairo_t* cr = drawing.get();
  gtk::ClipToRegion(cr, area);
  gtk::SetSourceColor(cr, color);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_surface_mark_dirty(cairo_get_target(cr));
  return true;
}

}  // namespace platform::gdi
