// The region and brush tables of the Linux platform, under handle numbers of our
// own.
#include "platform/gtk/HandleTables.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform::gtk {
namespace {

struct Brush {
  gdi::BrushStyle style;
  Color color;
};

// The live regions by handle number. Numbers only grow, so appending keeps the
// table sorted; it holds a handful at a time, while a redraw of the strip makes and
// deletes dozens, which a node-based map would allocate and free each time.
struct RegionEntry {
  std::int64_t number;
  SharedRegion region;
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
  const std::int64_t number = NewHandleNumber();
  Regions().push_back(RegionEntry{number, std::move(region)});
  return HandleFrom<RegionHandle>(number);
}

bool ReleaseRegion(RegionHandle region) { return static_cast<bool>(TakeRegion(region)); }

cairo_region_t* FindRegion(RegionHandle region) {
  const auto found = FindEntry(region);
  return found == Regions().end() ? nullptr : found->region.get();
}

void ReplaceRegion(RegionHandle region, SharedRegion replacement) {
  const auto found = FindEntry(region);
  if (found != Regions().end()) found->region = std::move(replacement);
}

SharedRegion TakeRegion(RegionHandle region) {
  const auto found = FindEntry(region);
  if (found == Regions().end()) return {};
  SharedRegion taken = std::move(found->region);
  Regions().erase(found);
  return taken;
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

int LiveRegionCount() { return static_cast<int>(Regions().size()); }
int LiveBrushCount() { return static_cast<int>(Brushes().size()); }

}  // namespace platform::gtk
