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

// The live regions by handle number. Numbers only grow, so appending keeps the
// table sorted; it holds a handful at a time, while a redraw of the strip makes and
// deletes dozens, which a node-based map would allocate and free each time.
struct RegionEntry {
  std::int64_t number;
  cairo_region_t* region;
};

std::vector<RegionEntry>& Regions() {
  static auto* table = new std::vector<RegionEntry>;
  return *table;
}

std::vector<RegionEntry>::iterator FindEntry(RegionHandle region) {
  auto& table = Regions();
  const std::int64_t number = HandleValue(region);
  const auto found = std::lower_bound(
      table.begin(), table.end(), number,
      [](const RegionEntry& entry, std::int64_t wanted) { return entry.number < wanted; });
  return found != table.end() && found->number == number ? found : table.end();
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
  Regions().push_back(RegionEntry{number, region});
  return HandleFrom<RegionHandle>(number);
}

bool ReleaseRegion(RegionHandle region) {
  cairo_region_t* taken = TakeRegion(region);
  if (taken == nullptr) return false;
  cairo_region_destroy(taken);
  return true;
}

cairo_region_t* TakeRegion(RegionHandle region) {
  const auto found = FindEntry(region);
  if (found == Regions().end()) return nullptr;
  cairo_region_t* taken = found->region;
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

namespace {
// The device context looked up last: a redraw asks for the same one dozens of
// times. The table's nodes stay where they are until erased (DeleteDc).
std::int64_t g_lastDcNumber = 0;
DcState* g_lastDc = nullptr;
}  // namespace

void DeleteDc(DeviceContext dc) {
  const auto found = Dcs().find(HandleValue(dc));
  if (found == Dcs().end()) return;
  if (found->second.clip != nullptr) cairo_region_destroy(found->second.clip);
  if (g_lastDc == &found->second) g_lastDc = nullptr;
  Dcs().erase(found);
}

DcState* PeekDc(DeviceContext dc) {
  const std::int64_t number = HandleValue(dc);
  if (g_lastDc != nullptr && number == g_lastDcNumber) return g_lastDc;
  const auto found = Dcs().find(number);
  if (found == Dcs().end()) return nullptr;
  g_lastDcNumber = number;
  g_lastDc = &found->second;
  return g_lastDc;
}

DcState* FindDc(DeviceContext dc) {
  DcState* state = PeekDc(dc);
  if (state != nullptr && state->catchUp != nullptr) {
    const auto catchUp = state->catchUp;
    state->catchUp = nullptr;
    catchUp(state->owner);
  }
  return state;
}

cairo_region_t* FindRegion(RegionHandle region) {
  const auto found = FindEntry(region);
  return found == Regions().end() ? nullptr : found->region;
}

namespace {

// Gives the handle another region, which it takes; the one it had is released.
void ReplaceRegion(RegionHandle region, cairo_region_t* replacement) {
  const auto found = FindEntry(region);
  if (found == Regions().end()) {
    cairo_region_destroy(replacement);
    return;
  }
  cairo_region_destroy(found->region);
  found->region = replacement;
}

// The answer of the region calls: 1 empty, 2 one rectangle, 3 more.
int Complexity(const cairo_region_t* region) {
  const int count = cairo_region_num_rectangles(region);
  return count == 0 ? 1 : count == 1 ? 2 : 3;
}

// The regions made from the same rectangle data, translated by the same offset or
// united from the same two regions as before, remembered with a reference on each
// input and each result, so that the addresses compared stay those of the same
// regions. A redraw of the strip makes the same shapes at the same places and
// unites them in the same order as the redraw before: this does pixman's work for
// them once. Regions are never changed in place (ReplaceRegion), which is what
// makes sharing them sound. Forgotten all at once when it grows too large.
//
// The entries lie in small arrays in the order they were made, and a lookup starts
// where the last one matched: a redraw that repeats the one before finds each entry
// at the first place it looks, touching little memory, which after the 50 ms the
// game sleeps between ticks is mostly no longer in the processor's caches.
class RegionMemo {
 public:
  // A new reference to the region of this rectangle data; make() builds it when
  // the data at this address is not the same as last time.
  template <typename Make>
  cairo_region_t* Made(const void* data, std::uint32_t byteCount, Make make) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    const std::size_t found = Search(made_, madeCursor_, [&](const MadeEntry& entry) {
      return entry.address == data;
    });
    if (found != kNone) {
      const MadeEntry& entry = made_[found];
      if (entry.data.size() == byteCount && std::memcmp(entry.data.data(), bytes, byteCount) == 0) {
        return cairo_region_reference(entry.region);
      }
      cairo_region_destroy(entry.region);
      made_.erase(made_.begin() + static_cast<std::ptrdiff_t>(found));
      madeCursor_ = Cursor{};
    }
    cairo_region_t* region = make();
    if (made_.size() >= kMaxMade) ForgetAll();
    made_.push_back(MadeEntry{data, std::vector<unsigned char>(bytes, bytes + byteCount),
                              cairo_region_reference(region)});
    madeCursor_.next = made_.size();
    return region;
  }

  // A new reference to source translated by (dx, dy); complexity is its answer.
  cairo_region_t* Translated(cairo_region_t* source, int dx, int dy, int& complexity) {
    return Derived(source, nullptr, dx, dy, complexity, [&] {
      cairo_region_t* result = cairo_region_copy(source);
      cairo_region_translate(result, dx, dy);
      return result;
    });
  }

  // A new reference to the union of a and b; complexity is its answer.
  cairo_region_t* United(cairo_region_t* a, cairo_region_t* b, int& complexity) {
    if (b < a) std::swap(a, b);
    return Derived(a, b, 0, 0, complexity, [&] {
      cairo_region_t* result = cairo_region_copy(a);
      cairo_region_union(result, b);
      return result;
    });
  }

 private:
  static constexpr std::size_t kMaxMade = 256;
  static constexpr std::size_t kMaxDerived = 256;
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  struct MadeEntry {
    const void* address;
    std::vector<unsigned char> data;
    cairo_region_t* region;
  };
  // A translation when second is null, else a union.
  struct DerivedEntry {
    cairo_region_t* first;
    cairo_region_t* second;
    int dx, dy;
    cairo_region_t* result;
    int complexity;
  };

  // Where lookups start: the entry after the last match, and the last few matches.
  // A redraw asks for the next entry, or for one it asked for a moment ago (the clip
  // of a picture is the shape just gathered, at the same place).
  struct Cursor {
    std::size_t next = 0;
    std::array<std::size_t, 4> recent{};
    std::size_t recentCount = 0;
  };

  // The index of an entry that matches, looked for at the cursor's places first and
  // then from its next place on; kNone when none does.
  template <typename Entry, typename Matches>
  static std::size_t Search(const std::vector<Entry>& entries, Cursor& cursor, Matches matches) {
    const std::size_t count = entries.size();
    const auto found = [&](std::size_t i) {
      cursor.next = i + 1;
      cursor.recent[cursor.recentCount++ % cursor.recent.size()] = i;
      return i;
    };
    if (cursor.next < count && matches(entries[cursor.next])) return found(cursor.next);
    const std::size_t remembered = std::min(cursor.recentCount, cursor.recent.size());
    for (std::size_t k = 0; k < remembered; ++k) {
      const std::size_t i = cursor.recent[k];
      if (i < count && matches(entries[i])) return found(i);
    }
    for (std::size_t n = 0, i = cursor.next; n < count; ++n, ++i) {
      if (i >= count) i = 0;
      if (matches(entries[i])) return found(i);
    }
    return kNone;
  }

  template <typename Make>
  cairo_region_t* Derived(cairo_region_t* first, cairo_region_t* second, int dx, int dy,
                          int& complexity, Make make) {
    const std::size_t found = Search(derived_, derivedCursor_, [&](const DerivedEntry& entry) {
      return entry.first == first && entry.second == second && entry.dx == dx && entry.dy == dy;
    });
    if (found != kNone) {
      complexity = derived_[found].complexity;
      return cairo_region_reference(derived_[found].result);
    }
    cairo_region_t* result = make();
    complexity = Complexity(result);
    if (derived_.size() >= kMaxDerived) ForgetAll();
    cairo_region_reference(first);
    if (second != nullptr) cairo_region_reference(second);
    derived_.push_back(
        DerivedEntry{first, second, dx, dy, cairo_region_reference(result), complexity});
    derivedCursor_.next = derived_.size();
    return result;
  }

  void ForgetAll() {
    for (const MadeEntry& entry : made_) cairo_region_destroy(entry.region);
    made_.clear();
    for (const DerivedEntry& entry : derived_) {
      cairo_region_destroy(entry.first);
      if (entry.second != nullptr) cairo_region_destroy(entry.second);
      cairo_region_destroy(entry.result);
    }
    derived_.clear();
    madeCursor_ = derivedCursor_ = Cursor{};
  }

  std::vector<MadeEntry> made_;
  std::vector<DerivedEntry> derived_;
  Cursor madeCursor_, derivedCursor_;
};

RegionMemo& Memo() {
  static auto* memo = new RegionMemo;
  return *memo;
}

}  // namespace

// Row by row with memcpy: a cairo context with a clip path costs more than the
// copy of a 16-pixel picture itself, and the strip copies a dozen at every redraw.
void CopyImage(DeviceContext dc, cairo_surface_t* image, int left, int top) {
  const DcState* state = FindDc(dc);
  if (state != nullptr) CopyImageThrough(dc, image, left, top, state->clip);
}

void CopyImageThrough(DeviceContext dc, cairo_surface_t* image, int left, int top,
                      const cairo_region_t* clip) {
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
  if (clip == nullptr) {
    copyWithin(bounds);
    return;
  }
  const int count = cairo_region_num_rectangles(clip);
  for (int i = 0; i < count; ++i) {
    cairo_rectangle_int_t rect;
    cairo_region_get_rectangle(clip, i, &rect);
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

using gtk::Complexity;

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
  // The same data as last time gives the region made then.
  return gtk::KeepRegion(gtk::Memo().Made(regionData, byteCount, [&] {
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
    return cairo_region_create_rectangles(areas, used);
  }));
}

int OffsetRgn(RegionHandle region, int dx, int dy) {
  cairo_region_t* found = FindRegion(region);
  if (found == nullptr) return 0;
  if (dx == 0 && dy == 0) return Complexity(found);
  int complexity = 0;
  gtk::ReplaceRegion(region, gtk::Memo().Translated(found, dx, dy, complexity));
  return complexity;
}

// The result is a region of its own that the destination, which may be one of the
// sources, is given; a union comes from the memo.
int CombineRgn(RegionHandle destination, RegionHandle source1, RegionHandle source2,
               CombineMode mode) {
  cairo_region_t* target = FindRegion(destination);
  cairo_region_t* first = FindRegion(source1);
  cairo_region_t* second = FindRegion(source2);
  if (target == nullptr || first == nullptr) return 0;
  if (mode != CombineMode::Copy && second == nullptr) return 0;
  cairo_region_t* result = nullptr;
  int complexity = 0;
  switch (mode) {
    case CombineMode::Or:
      result = gtk::Memo().United(first, second, complexity);
      gtk::ReplaceRegion(destination, result);
      return complexity;
    case CombineMode::Copy:
      result = cairo_region_reference(first);
      break;
    case CombineMode::And:
      result = cairo_region_copy(first);
      cairo_region_intersect(result, second);
      break;
    case CombineMode::Xor:
      result = cairo_region_copy(first);
      cairo_region_xor(result, second);
      break;
    case CombineMode::Diff:
      result = cairo_region_copy(first);
      cairo_region_subtract(result, second);
      break;
    default:
      return 0;
  }
  gtk::ReplaceRegion(destination, result);
  return Complexity(result);
}

bool DeleteObject(RegionHandle region) { return gtk::ReleaseRegion(region); }
bool DeleteObject(BrushHandle brush) { return gtk::ReleaseBrush(brush); }

int SelectClipRgn(DeviceContext dc, RegionHandle region) {
  gtk::DcState* state = gtk::PeekDc(dc);
  if (state == nullptr) return 0;
  cairo_region_t* source = FindRegion(region);
  if (region != RegionHandle{} && source == nullptr) return 0;
  if (state->clip != nullptr) cairo_region_destroy(state->clip);
  // Shared: regions are never changed in place.
  state->clip = source != nullptr ? cairo_region_reference(source) : nullptr;
  return state->clip != nullptr ? Complexity(state->clip) : 2;
}

BrushHandle CreateBrushIndirect(const LogBrush& brush) {
  if (brush.style != BrushStyle::Solid && brush.style != BrushStyle::Null) return {};
  return gtk::KeepBrush(brush.style, brush.color);
}

BrushHandle SelectObject(DeviceContext dc, BrushHandle brush) {
  gtk::DcState* state = gtk::PeekDc(dc);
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
