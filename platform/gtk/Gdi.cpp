// The GDI calls on Linux: a region handle names a pixman region in the handle
// table (HandleTables.h). The regions made, moved and united come from a memo of
// the shapes the strip draws again and again, which pixman makes once; the other
// combinations work in place, on a copy of its own when someone else holds the
// region. Clips, brushes and fills work on the device contexts of Surface.h.
#include "platform/Gdi.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/gtk/Bytes.h"
#include "platform/gtk/HandleTables.h"
#include "platform/gtk/Prefetch.h"
#include "platform/gtk/Region.h"
#include "platform/gtk/Surface.h"

namespace platform::gtk {
namespace {

// The regions made from the same rectangle data, translated by the same offset or
// united from the same two regions as before, remembered with a reference on each
// input and each result, so that the addresses compared stay those of the same
// regions. A redraw of the strip makes the same shapes at the same places and
// unites them in the same order as the redraw before: this does pixman's work for
// them once. A region is never changed while shared (WritableRegion copies it
// first), which is what makes sharing them sound. Forgotten all at once when it
// grows too large.
//
// The answers lie in one array in the order in which they were first asked for,
// each in a cache line of its own, with the copies of the rectangle data in one
// buffer beside them, so that a redraw that repeats the one before reads them
// front to back: the answer after the last one found is tried first, and a small
// table of places finds any other. Each tick runs after the loop has slept, when
// little of this is still in the processor's caches; reading a few neighbouring
// lines costs less than looking in scattered ones.
class RegionMemo {
 public:
  // The answers stay where they are until forgotten.
  RegionMemo() { entries_.reserve(kMaxEntries); }

  // Asks the processor for everything that the answers given since the last call
  // will read again if they are asked for once more, each line on its own: the
  // answers themselves, their regions and the regions' counts of boxes, and for
  // the regions made from data that data and the memo's copy of it. Read as the
  // redraw reads them, each would wait for the one it was found through (an answer
  // for its region, a region for its boxes); asked for here, all at once, their
  // misses overlap. Only what is remembered is touched: nothing is changed.
  void Prefetch() {
    const std::size_t count = std::min(usedCount_, used_.size());
    for (std::size_t i = 0; i < count; ++i) __builtin_prefetch(&entries_[used_[i]], 1);
    for (std::size_t i = 0; i < count; ++i) {
      const Entry& entry = entries_[used_[i]];
      if (Region* result = entry.result.get()) __builtin_prefetch(result, 1);
      if (entry.key.kind == Kind::Made) {
        const auto bytes = static_cast<std::size_t>(entry.key.dx);
        PrefetchBytes(entry.key.first, bytes);
        PrefetchBytes(bytes_.data() + entry.bytesAt, bytes);
      }
    }
    for (std::size_t i = 0; i < count; ++i) {
      if (const Region* result = entries_[used_[i]].result.get()) {
        if (result->pixels.data != nullptr) __builtin_prefetch(result->pixels.data);
      }
    }
    usedCount_ = 0;
  }

  // The region of this rectangle data; make() builds it when the data at this
  // address is not the same as last time.
  template <typename Make>
  SharedRegion Made(const void* data, std::uint32_t byteCount, Make make) {
    const Key key{data, nullptr, static_cast<std::int32_t>(byteCount), 0, Kind::Made};
    const auto holdsData = [&](const Entry& entry) {
      return std::memcmp(bytes_.data() + entry.bytesAt, data, byteCount) == 0;
    };
    if (Entry* entry = Find(key)) {
      if (holdsData(*entry)) return entry->result;
      entry->key.kind = Kind::Forgotten;  // the data there changed: made again below
    }
    SharedRegion region = make();
    if (!region) return region;
    const auto* from = static_cast<const unsigned char*>(data);
    if (entries_.size() >= kMaxEntries || bytes_.size() + byteCount > kMaxBytes) ForgetAll();
    Entry& added = Add(key, {}, {}, region, 0);
    added.bytesAt = static_cast<std::uint32_t>(bytes_.size());
    bytes_.insert(bytes_.end(), from, from + byteCount);
    return region;
  }

  // Source translated by (dx, dy); complexity is its answer.
  SharedRegion Translated(Region* source, int dx, int dy, int& complexity) {
    return Derived(Key{source, nullptr, dx, dy, Kind::Translated}, complexity, [&] {
      SharedRegion result = CopyRegion(source->pixels);
      if (result) pixman_region32_translate(&result.get()->pixels, dx, dy);
      return result;
    });
  }

  // The union of a and b; complexity is its answer.
  SharedRegion United(Region* a, Region* b, int& complexity) {
    if (b < a) std::swap(a, b);
    return Derived(Key{a, b, 0, 0, Kind::United}, complexity, [&] {
      SharedRegion result = NewRegion();
      if (!pixman_region32_union(&result.get()->pixels, &a->pixels, &b->pixels)) {
        return SharedRegion{};
      }
      return result;
    });
  }

  // Lets every answer go; the storage stays for the answers to come.
  void ForgetAll() {
    entries_.clear();
    bytes_.clear();
    places_.fill(kFree);
    next_ = 0;
    usedCount_ = 0;
  }

 private:
  enum class Kind : std::uint8_t { Made, Translated, United, Forgotten };
  // Made: the data's address and byte count; Translated: the source and the
  // offset; United: both sources.
  struct Key {
    const void* first;
    const void* second;
    std::int32_t dx, dy;
    Kind kind;
    bool operator==(const Key&) const = default;
  };
  struct alignas(64) Entry {
    Key key{};
    SharedRegion first, second;  // the inputs, kept so that their addresses stay theirs
    SharedRegion result;
    int complexity = 0;
    std::uint32_t bytesAt = 0;  // Made: where its copy of the data begins in bytes_
  };
  static_assert(sizeof(Entry) == 64, "an answer fills one cache line");

  static constexpr std::size_t kMaxEntries = 1280;
  static constexpr std::size_t kMaxBytes = std::size_t{1} << 20;
  // The table of places holds the entries' numbers, twice as many places as
  // entries at most, each at the first free place from the one its key hashes to.
  using Place = std::uint16_t;
  static constexpr Place kFree = 0xFFFF;
  static constexpr std::size_t kPlaceBits = 12;
  static constexpr std::size_t kPlaces = std::size_t{1} << kPlaceBits;
  static_assert(kPlaces >= 2 * kMaxEntries && kMaxEntries < kFree);

  static std::size_t PlaceOf(const Key& key) {
    const auto offset = static_cast<std::uint64_t>(static_cast<std::uint32_t>(key.dx)) << 32 |
                        static_cast<std::uint32_t>(key.dy);
    const std::uint64_t hash = reinterpret_cast<std::uintptr_t>(key.first) * 0x9E3779B97F4A7C15u ^
                               reinterpret_cast<std::uintptr_t>(key.second) * 0xC2B2AE3D27D4EB4Fu ^
                               (offset + static_cast<std::uint64_t>(key.kind)) * 0x165667B19E3779F9u;
    return static_cast<std::size_t>(hash >> (64 - kPlaceBits));
  }
  static std::size_t NextPlace(std::size_t place) { return (place + 1) & (kPlaces - 1); }

  // The entry of this key, or null; the next lookup tries the entry after it first.
  Entry* Find(const Key& key) {
    std::size_t found = next_;
    if (found >= entries_.size() || !(entries_[found].key == key)) {
      found = entries_.size();
      for (std::size_t place = PlaceOf(key); places_[place] != kFree; place = NextPlace(place)) {
        if (entries_[places_[place]].key == key) {
          found = places_[place];
          break;
        }
      }
      if (found == entries_.size()) return nullptr;
    }
    next_ = found + 1;
    NoteUsed(found);
    return &entries_[found];
  }

  void NoteUsed(std::size_t entry) {
    if (usedCount_ < used_.size()) used_[usedCount_] = static_cast<Place>(entry);
    ++usedCount_;
  }


  Entry& Add(const Key& key, SharedRegion first, SharedRegion second, SharedRegion result,
             int complexity) {
    std::size_t place = PlaceOf(key);
    while (places_[place] != kFree) place = NextPlace(place);
    places_[place] = static_cast<Place>(entries_.size());
    Entry& added = entries_.emplace_back();
    added.key = key;
    added.first = std::move(first);
    added.second = std::move(second);
    added.result = std::move(result);
    added.complexity = complexity;
    next_ = entries_.size();
    NoteUsed(entries_.size() - 1);
    return added;
  }

  template <typename Make>
  SharedRegion Derived(const Key& key, int& complexity, Make make) {
    if (const Entry* entry = Find(key)) {
      complexity = entry->complexity;
      return entry->result;
    }
    SharedRegion result = make();
    if (!result) return result;
    complexity = Complexity(result.get()->pixels);
    if (entries_.size() >= kMaxEntries) ForgetAll();
    auto* first = static_cast<Region*>(const_cast<void*>(key.first));
    auto* second = static_cast<Region*>(const_cast<void*>(key.second));
    Add(key, SharedRegion::Share(first), SharedRegion::Share(second), result, complexity);
    return result;
  }

  std::vector<Entry> entries_;
  std::vector<unsigned char> bytes_;
  std::array<Place, kPlaces> places_ = [] {
    std::array<Place, kPlaces> free;
    free.fill(kFree);
    return free;
  }();
  std::size_t next_ = 0;
  // The answers found or added since the last Prefetch, in that order; beyond the
  // first few hundred they are counted only.
  std::array<Place, 256> used_{};
  std::size_t usedCount_ = 0;
};

RegionMemo& Memo() {
  static auto* memo = new RegionMemo;
  return *memo;
}

}  // namespace

void PrefetchRegions() {
  Memo().Prefetch();
  PrefetchRegionTable();
}

void ForgetRememberedRegions() { Memo().ForgetAll(); }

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
