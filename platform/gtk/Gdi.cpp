// The GDI calls on Linux: a region handle names a pixman region in the handle
// table (HandleTables.h). The regions made, moved and united come from a memo of
// the shapes the strip draws again and again, which pixman makes once; the other
// combinations work in place, on a copy of its own when someone else holds the
// region. Clips, brushes and fills work on the device contexts of Surface.h.
#include "platform/Gdi.h"

#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/gtk/Bytes.h"
#include "platform/gtk/HandleTables.h"
#include "platform/gtk/Region.h"
#include "platform/gtk/Surface.h"

namespace platform::gtk {
namespace {

// The regions made from the same rectangle data, translated by the same offset or
// united from the same two regions as before, remembered with a reference on each
// input and each result, so that the addresses compared stay those of the same
// regions. A redraw of the strip makes the same shapes at the same places and
// unites them in the same order as the redraw before: this does pixman's work for
// them once, and each call finds its answer by one hash lookup. A region is never
// changed while shared (WritableRegion copies it first), which is what makes
// sharing them sound. Forgotten all at once when it grows too large.
class RegionMemo {
 public:
  // The region of this rectangle data; make() builds it when the data at this
  // address is not the same as last time.
  template <typename Make>
  SharedRegion Made(const void* data, std::uint32_t byteCount, Make make) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    const auto found = made_.find(data);
    if (found != made_.end()) {
      const MadeEntry& entry = found->second;
      if (entry.data.size() == byteCount &&
          std::memcmp(entry.data.data(), bytes, byteCount) == 0) {
        return entry.region;
      }
      made_.erase(found);
    }
    SharedRegion region = make();
    if (!region) return region;
    if (made_.size() >= kMaxMade) ForgetAll();
    made_.emplace(data, MadeEntry{std::vector<unsigned char>(bytes, bytes + byteCount), region});
    return region;
  }

  // Source translated by (dx, dy); complexity is its answer.
  SharedRegion Translated(Region* source, int dx, int dy, int& complexity) {
    return Derived(DerivedKey{source, nullptr, dx, dy}, complexity, [&] {
      SharedRegion result = CopyRegion(source->pixels);
      if (result) pixman_region32_translate(&result.get()->pixels, dx, dy);
      return result;
    });
  }

  // The union of a and b; complexity is its answer.
  SharedRegion United(Region* a, Region* b, int& complexity) {
    if (b < a) std::swap(a, b);
    return Derived(DerivedKey{a, b, 0, 0}, complexity, [&] {
      SharedRegion result = NewRegion();
      if (!pixman_region32_union(&result.get()->pixels, &a->pixels, &b->pixels)) {
        return SharedRegion{};
      }
      return result;
    });
  }

 private:
  static constexpr std::size_t kMaxMade = 256;
  static constexpr std::size_t kMaxDerived = 1024;

  struct MadeEntry {
    std::vector<unsigned char> data;
    SharedRegion region;
  };
  // A translation of first when second is null, else the union of both.
  struct DerivedKey {
    Region* first;
    Region* second;
    int dx, dy;
    bool operator==(const DerivedKey&) const = default;
  };
  struct DerivedEntry {
    DerivedKey key{};
    SharedRegion first, second;  // the inputs, kept so that their addresses stay theirs
    SharedRegion result;         // none: an empty place
    int complexity = 0;
  };

  // The derived entries lie in a table of twice as many places as it holds, each
  // entry at the first free place from the one its key hashes to.
  static constexpr std::size_t kDerivedPlaceBits = 11;
  static constexpr std::size_t kDerivedPlaces = std::size_t{1} << kDerivedPlaceBits;
  static_assert(kDerivedPlaces >= 2 * kMaxDerived);

  static std::size_t PlaceOf(const DerivedKey& key) {
    const auto offset = static_cast<std::uint64_t>(static_cast<std::uint32_t>(key.dx)) << 32 |
                        static_cast<std::uint32_t>(key.dy);
    const std::uint64_t hash = reinterpret_cast<std::uintptr_t>(key.first) * 0x9E3779B97F4A7C15u ^
                               reinterpret_cast<std::uintptr_t>(key.second) * 0xC2B2AE3D27D4EB4Fu ^
                               offset * 0x165667B19E3779F9u;
    return static_cast<std::size_t>(hash >> (64 - kDerivedPlaceBits));
  }
  static std::size_t NextPlace(std::size_t place) { return (place + 1) & (kDerivedPlaces - 1); }

  template <typename Make>
  SharedRegion Derived(const DerivedKey& key, int& complexity, Make make) {
    for (std::size_t place = PlaceOf(key); derived_[place].result; place = NextPlace(place)) {
      const DerivedEntry& entry = derived_[place];
      if (entry.key == key) {
        complexity = entry.complexity;
        return entry.result;
      }
    }
    SharedRegion result = make();
    if (!result) return result;
    complexity = Complexity(result.get()->pixels);
    if (derivedCount_ >= kMaxDerived) ForgetAll();
    std::size_t place = PlaceOf(key);
    while (derived_[place].result) place = NextPlace(place);
    derived_[place] = DerivedEntry{key, SharedRegion::Share(key.first),
                                   SharedRegion::Share(key.second), result, complexity};
    ++derivedCount_;
    return result;
  }

  void ForgetAll() {
    made_.clear();
    for (DerivedEntry& entry : derived_) entry = DerivedEntry{};
    derivedCount_ = 0;
  }

  std::unordered_map<const void*, MadeEntry> made_;
  std::vector<DerivedEntry> derived_ = std::vector<DerivedEntry>(kDerivedPlaces);
  std::size_t derivedCount_ = 0;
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
using gtk::ReadU32;
using gtk::WritableRegion;

constexpr std::uint32_t kHeaderBytes = 32;
constexpr std::uint32_t kRectBytes = 16;
constexpr std::uint32_t kRectanglesType = 1;

static_assert(sizeof(pixman_box32_t) == kRectBytes && alignof(pixman_box32_t) == 4,
              "a rectangle of region data is a pixman box: left, top, right, bottom");

// The region of count rectangles (four 32-bit edges each, the layout of pixman's
// boxes), which pixman sorts, joins and rids of empty ones. Data at a 4-byte
// boundary is read where it lies; other data is copied to one first. False when
// pixman cannot allocate the region.
bool InitFromRectangles(pixman_region32_t& region, const unsigned char* rects,
                        std::uint32_t count) {
  if (count == 1) {
    // pixman takes a single rectangle as it is, empty or not.
    pixman_box32_t only;
    std::memcpy(&only, rects, sizeof only);
    if (only.x2 <= only.x1 || only.y2 <= only.y1) {
      pixman_region32_init(&region);
      return true;
    }
  }
  if (reinterpret_cast<std::uintptr_t>(rects) % alignof(pixman_box32_t) == 0) {
    return pixman_region32_init_rects(&region, reinterpret_cast<const pixman_box32_t*>(rects),
                                      static_cast<int>(count)) != 0;
  }
  std::vector<pixman_box32_t> aligned(count);
  std::memcpy(aligned.data(), rects, static_cast<std::size_t>(count) * kRectBytes);
  return pixman_region32_init_rects(&region, aligned.data(), static_cast<int>(count)) != 0;
}

// destination <- a xor b, as the pixels in one of them only.
bool Xor(pixman_region32_t* destination, pixman_region32_t* a, pixman_region32_t* b) {
  pixman_region32_t onlyA, onlyB;
  pixman_region32_init(&onlyA);
  pixman_region32_init(&onlyB);
  const bool done = pixman_region32_subtract(&onlyA, a, b) &&
                    pixman_region32_subtract(&onlyB, b, a) &&
                    pixman_region32_union(destination, &onlyA, &onlyB);
  pixman_region32_fini(&onlyA);
  pixman_region32_fini(&onlyB);
  return done;
}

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
  gtk::SharedRegion made = gtk::Memo().Made(regionData, byteCount, [&] {
    gtk::SharedRegion region = gtk::NewRegion();
    if (!InitFromRectangles(region.get()->pixels, bytes + kHeaderBytes, count)) {
      return gtk::SharedRegion{};
    }
    return region;
  });
  if (!made) return {};
  return gtk::KeepRegion(std::move(made));
}

int OffsetRgn(RegionHandle region, int dx, int dy) {
  gtk::Region* found = FindRegion(region);
  if (found == nullptr) return 0;
  if (dx == 0 && dy == 0) return Complexity(found->pixels);
  int complexity = 0;
  gtk::SharedRegion moved = gtk::Memo().Translated(found, dx, dy, complexity);
  if (!moved) return 0;
  gtk::ReplaceRegion(region, std::move(moved));
  return complexity;
}

// A union comes from the memo; the other modes change the destination in place.
int CombineRgn(RegionHandle destination, RegionHandle source1, RegionHandle source2,
               CombineMode mode) {
  gtk::Region* first = FindRegion(source1);
  gtk::Region* second = FindRegion(source2);
  if (FindRegion(destination) == nullptr || first == nullptr) return 0;
  if (mode != CombineMode::Copy && second == nullptr) return 0;
  int complexity = 0;
  if (mode == CombineMode::Or) {
    gtk::SharedRegion united = gtk::Memo().United(first, second, complexity);
    if (!united) return 0;
    gtk::ReplaceRegion(destination, std::move(united));
    return complexity;
  }
  // Held here, the sources stay as they are when the destination is one of them:
  // it is then changed in a copy of its own.
  const gtk::SharedRegion a = gtk::SharedRegion::Share(first);
  const gtk::SharedRegion b = gtk::SharedRegion::Share(second);
  pixman_region32_t* target = WritableRegion(destination);
  if (target == nullptr) return 0;
  bool done = false;
  switch (mode) {
    case CombineMode::And:
      done = pixman_region32_intersect(target, &first->pixels, &second->pixels);
      break;
    case CombineMode::Xor:
      done = Xor(target, &first->pixels, &second->pixels);
      break;
    case CombineMode::Diff:
      done = pixman_region32_subtract(target, &first->pixels, &second->pixels);
      break;
    case CombineMode::Copy:
      done = pixman_region32_copy(target, &first->pixels);
      break;
    default:
      return 0;
  }
  return done ? Complexity(*target) : 0;
}

bool DeleteObject(RegionHandle region) { return gtk::ReleaseRegion(region); }
bool DeleteObject(BrushHandle brush) { return gtk::ReleaseBrush(brush); }

// The device context shares the region; a later change to it through its handle
// goes to a copy, so the clip stays what it was.
int SelectClipRgn(DeviceContext dc, RegionHandle region) {
  gtk::DcState* state = gtk::FindDc(dc);
  if (state == nullptr) return 0;
  gtk::Region* source = FindRegion(region);
  if (region != RegionHandle{} && source == nullptr) return 0;
  state->clip = gtk::SharedRegion::Share(source);
  return state->clip ? Complexity(source->pixels) : 2;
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
  const gtk::Region* area = FindRegion(region);
  Color color = 0;
  const bool solid = gtk::BrushColor(brush, color);
  const gtk::DcState* state = gtk::FindDc(dc);
  if (state == nullptr || !state->HasSurface() || area == nullptr || !gtk::BrushExists(brush)) {
    return false;
  }
  if (!solid) return true;  // a hollow brush paints nothing, and counts no drawing
  gtk::DcDrawing drawing(dc);
  cairo_t* cr = drawing.get();
  gtk::ClipToRegion(cr, area->pixels);
  gtk::SetSourceColor(cr, color);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_surface_mark_dirty(cairo_get_target(cr));
  return true;
}

}  // namespace platform::gdi
