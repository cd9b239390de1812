// The GDI calls on Linux: regions are cairo regions kept in the handle table
// (HandleTables.h), made, moved and united through a memo of the shapes the strip
// draws again and again; clips, brushes and fills work on the device contexts of
// Surface.h.
#include "platform/Gdi.h"

#include <algorithm>
#include <array>
#include <cstring>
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
  // The region of this rectangle data; make() builds it when the data at this
  // address is not the same as last time.
  template <typename Make>
  SharedRegion Made(const void* data, std::uint32_t byteCount, Make make) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    const std::size_t found = Search(made_, madeCursor_, [&](const MadeEntry& entry) {
      return entry.address == data;
    });
    if (found != kNone) {
      const MadeEntry& entry = made_[found];
      if (entry.data.size() == byteCount && std::memcmp(entry.data.data(), bytes, byteCount) == 0) {
        return entry.region;
      }
      made_.erase(made_.begin() + static_cast<std::ptrdiff_t>(found));
      madeCursor_ = Cursor{};
    }
    SharedRegion region = make();
    if (made_.size() >= kMaxMade) ForgetAll();
    made_.push_back(MadeEntry{data, std::vector<unsigned char>(bytes, bytes + byteCount), region});
    madeCursor_.next = made_.size();
    return region;
  }

  // Source translated by (dx, dy); complexity is its answer.
  SharedRegion Translated(cairo_region_t* source, int dx, int dy, int& complexity) {
    return Derived(source, nullptr, dx, dy, complexity, [&] {
      cairo_region_t* result = cairo_region_copy(source);
      cairo_region_translate(result, dx, dy);
      return SharedRegion::Adopt(result);
    });
  }

  // The union of a and b; complexity is its answer.
  SharedRegion United(cairo_region_t* a, cairo_region_t* b, int& complexity) {
    if (b < a) std::swap(a, b);
    return Derived(a, b, 0, 0, complexity, [&] {
      cairo_region_t* result = cairo_region_copy(a);
      cairo_region_union(result, b);
      return SharedRegion::Adopt(result);
    });
  }

 private:
  static constexpr std::size_t kMaxMade = 256;
  static constexpr std::size_t kMaxDerived = 256;
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  struct MadeEntry {
    const void* address;
    std::vector<unsigned char> data;
    SharedRegion region;
  };
  // A translation when second is null, else a union.
  struct DerivedEntry {
    SharedRegion first;
    SharedRegion second;
    int dx, dy;
    SharedRegion result;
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
  SharedRegion Derived(cairo_region_t* first, cairo_region_t* second, int dx, int dy,
                       int& complexity, Make make) {
    const std::size_t found = Search(derived_, derivedCursor_, [&](const DerivedEntry& entry) {
      return entry.first.get() == first && entry.second.get() == second && entry.dx == dx &&
             entry.dy == dy;
    });
    if (found != kNone) {
      complexity = derived_[found].complexity;
      return derived_[found].result;
    }
    SharedRegion result = make();
    complexity = Complexity(result.get());
    if (derived_.size() >= kMaxDerived) ForgetAll();
    derived_.push_back(DerivedEntry{SharedRegion::Share(first), SharedRegion::Share(second), dx,
                                    dy, result, complexity});
    derivedCursor_.next = derived_.size();
    return result;
  }

  void ForgetAll() {
    made_.clear();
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
    return SharedRegion::Adopt(cairo_region_create_rectangles(areas, used));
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
  SharedRegion result;
  int complexity = 0;
  switch (mode) {
    case CombineMode::Or:
      gtk::ReplaceRegion(destination, gtk::Memo().United(first, second, complexity));
      return complexity;
    case CombineMode::Copy:
      result = SharedRegion::Share(first);
      break;
    case CombineMode::And:
      result = SharedRegion::Adopt(cairo_region_copy(first));
      cairo_region_intersect(result.get(), second);
      break;
    case CombineMode::Xor:
      result = SharedRegion::Adopt(cairo_region_copy(first));
      cairo_region_xor(result.get(), second);
      break;
    case CombineMode::Diff:
      result = SharedRegion::Adopt(cairo_region_copy(first));
      cairo_region_subtract(result.get(), second);
      break;
    default:
      return 0;
  }
  complexity = Complexity(result.get());
  gtk::ReplaceRegion(destination, std::move(result));
  return complexity;
}

bool DeleteObject(RegionHandle region) { return gtk::ReleaseRegion(region); }
bool DeleteObject(BrushHandle brush) { return gtk::ReleaseBrush(brush); }

int SelectClipRgn(DeviceContext dc, RegionHandle region) {
  gtk::DcState* state = gtk::FindDc(dc);
  if (state == nullptr) return 0;
  cairo_region_t* source = FindRegion(region);
  if (region != RegionHandle{} && source == nullptr) return 0;
  // Shared: regions are never changed in place.
  state->clip = SharedRegion::Share(source);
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
