// The region and brush tables of the Linux platform, under handle numbers of our
// own.
#include "platform/gtk/HandleTables.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/gtk/Prefetch.h"

namespace platform::gtk {
namespace {

struct Brush {
  gdi::BrushStyle style;
  Color color;
};

// The live regions, each at the place of the table that its handle names. A handle's
// number is bit 31 and bit 30 set (sign-extended, and far from the numbers that
// NewHandleNumber hands out), the place's tenant count in bits 16 to 29 and the
// place in bits 0 to 15. A released place is taken again by the next region, with
// the next tenant count, so the table stays as small as the regions live at once.
struct RegionSlot {
  SharedRegion region;
  std::uint32_t tenant = 0;  // 1 to kTenants - 1 while a region lives here
};

constexpr std::int64_t kRegionBits = -0x40000000LL;
constexpr std::uint32_t kPlaces = 1u << 16;
constexpr std::uint32_t kTenants = 1u << 14;

struct RegionTable {
  std::vector<RegionSlot> slots;
  std::vector<std::uint32_t> free;
  int live = 0;
};

RegionTable& Regions() {
  static auto* table = new RegionTable;
  return *table;
}

RegionSlot* FindSlot(RegionHandle region) {
  const std::int64_t number = HandleValue(region);
  if (number < kRegionBits || number >= 0) return nullptr;
  const auto bits = static_cast<std::uint32_t>(number - kRegionBits);
  const std::uint32_t place = bits & (kPlaces - 1);
  auto& slots = Regions().slots;
  if (place >= slots.size()) return nullptr;
  RegionSlot& slot = slots[place];
  return slot.region && slot.tenant == bits >> 16 ? &slot : nullptr;
}

std::unordered_map<std::int64_t, Brush>& Brushes() {
  static auto* table = new std::unordered_map<std::int64_t, Brush>;
  return *table;
}

// The place is freed for the next region; its tenant count moves on when it is
// taken again.
void FreeSlot(RegionSlot& slot) {
  RegionTable& table = Regions();
  slot.region.Reset();
  table.free.push_back(static_cast<std::uint32_t>(&slot - table.slots.data()));
  --table.live;
}

const Brush* FindBrush(BrushHandle brush) {
  const auto found = Brushes().find(HandleValue(brush));
  return found == Brushes().end() ? nullptr : &found->second;
}

}  // namespace

std::int64_t NewHandleNumber() {
  static std::int64_t next = -0x7FFF0000LL;
  return next++;
}

RegionHandle KeepRegion(SharedRegion region) {
  RegionTable& table = Regions();
  std::uint32_t place;
  if (!table.free.empty()) {
    place = table.free.back();
    table.free.pop_back();
  } else if (table.slots.size() < kPlaces) {
    place = static_cast<std::uint32_t>(table.slots.size());
    table.slots.emplace_back();
  } else {
    return {};  // 65,536 regions live at once: no handle for another
  }
  RegionSlot& slot = table.slots[place];
  slot.tenant = slot.tenant % (kTenants - 1) + 1;
  slot.region = std::move(region);
  ++table.live;
  return HandleFrom<RegionHandle>(kRegionBits + (static_cast<std::int64_t>(slot.tenant) << 16) +
                                  place);
}

bool ReleaseRegion(RegionHandle region) {
  RegionSlot* slot = FindSlot(region);
  if (slot == nullptr) return false;
  FreeSlot(*slot);
  return true;
}

Region* FindRegion(RegionHandle region) {
  const RegionSlot* slot = FindSlot(region);
  return slot != nullptr ? slot->region.get() : nullptr;
}

pixman_region32_t* WritableRegion(RegionHandle region) {
  RegionSlot* slot = FindSlot(region);
  if (slot == nullptr) return nullptr;
  if (slot->region.get()->references > 1) {
    SharedRegion own = CopyRegion(slot->region.get()->pixels);
    if (!own) return nullptr;
    slot->region = std::move(own);
  }
  return &slot->region.get()->pixels;
}

void ReplaceRegion(RegionHandle region, SharedRegion replacement) {
  if (RegionSlot* slot = FindSlot(region)) slot->region = std::move(replacement);
}

SharedRegion TakeRegion(RegionHandle region) {
  RegionSlot* slot = FindSlot(region);
  if (slot == nullptr) return {};
  SharedRegion taken = std::move(slot->region);
  FreeSlot(*slot);
  return taken;
}

void PrefetchRegionTable() {
  const RegionTable& table = Regions();
  // The table has as many places as regions lived at once at most: a handful for
  // the strip's redraws. More than that are not all asked for.
  PrefetchBytes<PrefetchFor::Writing>(
      table.slots.data(), std::min<std::size_t>(table.slots.size() * sizeof(RegionSlot), 4096));
  if (!table.free.empty()) PrefetchBytes<PrefetchFor::Writing>(table.free.data(), 1);
}

BrushHandle KeepBrush(gdi::BrushStyle style, Color color) {
  const std::int64_t number = NewHandleNumber();
  Brushes()[number] = Brush{style, color};
  return HandleFrom<BrushHandle>(number);
}

bool BrushExists(BrushHandle brush) { return FindBrush(brush) != nullptr; }

bool ReleaseBrush(BrushHandle brush) { return Brushes().erase(HandleValue(brush)) != 0; }

bool BrushColor(BrushHandle brush, Color& color) {
  const Brush* found = FindBrush(brush);
  if (found == nullptr || found->style != gdi::BrushStyle::Solid) return false;
  color = found->color;
  return true;
}

int LiveRegionCount() { return Regions().live; }
int LiveBrushCount() { return static_cast<int>(Brushes().size()); }

}  // namespace platform::gtk
