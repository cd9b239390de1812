// The Linux platform's drawing on real windows on the X display: regions made from
// rectangle data and united in place, pictures copied through clip regions onto a
// form's surface, and the frame that a shown form composes from its surface and
// its label, which must follow every change and repaint only when it changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/App.h"
#include "platform/Form.h"
#include "platform/Gdi.h"
#include "platform/Label.h"
#include "platform/Screen.h"
#include "platform/gtk/FormNative.h"
#include "platform/gtk/HandleTables.h"
#include "platform/gtk/Loop.h"
#include "platform/gtk/PictureNative.h"
#include "rgn/frm_RGN_Picture.h"
#include "tests/TestSupport.h"
#include "tests/gtk/RegionPixels.h"

namespace {

using platform::RegionHandle;
namespace gdi = platform::gdi;

// With right and bottom exclusive, neighbours can share an edge and no pixel: {0, 0, 4, 2} and {4,
// 0, 8, 2} cover x 0 to 3 and x 4 to 7.
struct Rect {
  int left, top, right, bottom;  // right and bottom exclusive
};

using testing_support::PixelSet;
using testing_support::PixelsOf;

// Rectangle region data: the 32-byte header, then the rectangles.
std::vector<std::int32_t> RegionData(const std::vector<Rect>& rects) {
  // Eight 32-bit words of header, then four words per rectangle. Header words 4 to 7 are not set
  // below and stay zero. Two rectangles give 16 words with a count of 2 in word 2 and 32 bytes of
  // rectangles in word 3.
  std::vector<std::int32_t> data(8 + 4 * rects.size(), 0);
  data[0] = 32;
  data[1] = 1;
  data[2] = static_cast<std::int32_t>(rects.size());
  data[3] = static_cast<std::int32_t>(16 * rects.size());
  for (std::size_t i = 0; i < rects.size(); ++i) {
    data[8 + 4 * i] = rects[i].left;
    data[9 + 4 * i] = rects[i].top;
    data[10 + 4 * i] = rects[i].right;
    data[11 + 4 * i] = rects[i].bottom;
  }
  return data;
}

// The size goes in as bytes, four for each word, so one rectangle's 12 words are passed as 48.
// Callers release the region with DeleteObject.
RegionHandle RegionFromData(const std::vector<std::int32_t>& data) {
  return gdi::ExtCreateRegion(data.data(), static_cast<std::uint32_t>(4 * data.size()));
}

// An empty list gives a bare header with a count of zero. The tests use the region made from it as
// an empty target for CombineRgn.
RegionHandle MakeRegion(const std::vector<Rect>& rects) { return RegionFromData(RegionData(rects)); }

// Works out the expected pixels without any region code. A pixel in two rectangles is held once,
// and an empty or inverted rectangle adds nothing because its loops do not run.
PixelSet PixelsOf(const std::vector<Rect>& rects) {
  PixelSet pixels;
  for (const Rect& r : rects) {
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) pixels.insert({x, y});
    }
  }
  return pixels;
}

PixelSet PixelsOf(RegionHandle region) { return testing_support::RegionPixels(region); }

// A pixel of a 32-bit image surface as 0xRRGGBB.
std::uint32_t PixelOf(cairo_surface_t* surface, int x, int y) {
  // Cairo may keep drawing back from the image memory, so the flush comes before the data pointer
  // is read. Nothing checks x and y: they must lie inside the image.
  cairo_surface_flush(surface);
  // Rows lie a stride apart, which can be more bytes than the pixels need, so the row offset comes
  // from the stride and not from the width.
  const unsigned char* row = cairo_image_surface_get_data(surface) +
                             static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(surface);
  std::uint32_t pixel;
  // In cairo's 32-bit formats a pixel is one native-endian word, with alpha or unused bits in the
  // top byte. The mask drops that byte, so colours compare equal whatever it holds.
  std::memcpy(&pixel, row + 4 * x, sizeof pixel);
  return pixel & 0x00FFFFFFu;
}

// --- Regions ---------------------------------------------------------------------

struct RegionCase {
  const char* name;
  std::vector<Rect> rects;
};

TEST(GtkRegions, RectangleDataMakesTheUnionOfItsNonEmptyRectangles) {
  const RegionCase cases[] = {
      {"one", {{2, 3, 7, 5}}},
      {"overlapping", {{0, 0, 6, 6}, {4, 4, 10, 9}}},
      {"side by side", {{0, 0, 4, 2}, {4, 0, 8, 2}}},
      {"rows of a shape", {{3, 0, 13, 1}, {1, 1, 15, 2}, {0, 2, 16, 14}, {1, 14, 15, 15}}},
      {"the same twice", {{1, 1, 5, 5}, {1, 1, 5, 5}}},
      {"empty ones mixed in", {{5, 5, 5, 9}, {0, 0, 3, 3}, {7, 2, 4, 6}, {2, 8, 6, 8}}},
      {"only empty ones", {{5, 5, 5, 9}, {7, 2, 4, 6}}},
      {"one empty", {{5, 5, 5, 9}}},
      {"one upside down", {{7, 6, 4, 2}}},
      {"none", {}},
  };
  for (const RegionCase& c : cases) {
    const RegionHandle region = MakeRegion(c.rects);
    ASSERT_NE(region, RegionHandle{}) << c.name;
    EXPECT_EQ(PixelsOf(region), PixelsOf(c.rects)) << c.name;
    gdi::DeleteObject(region);

    // The same data one byte past a 4-byte boundary.
    const std::vector<std::int32_t> data = RegionData(c.rects);
    std::vector<unsigned char> shifted(1 + 4 * data.size());
    std::memcpy(shifted.data() + 1, data.data(), 4 * data.size());
    const RegionHandle unaligned =
        gdi::ExtCreateRegion(shifted.data() + 1, static_cast<std::uint32_t>(4 * data.size()));
    EXPECT_EQ(PixelsOf(unaligned), PixelsOf(c.rects)) << c.name << ", data off a 4-byte boundary";
    gdi::DeleteObject(unaligned);
  }
}

// Every mode into each of the three places a destination can be: the first
// source, the second, or a region of its own. The sources that are not the
// destination stay as they were.
TEST(GtkRegions, EachCombineModeGivesItsPixels) {
  const std::vector<Rect> a = {{0, 0, 8, 4}, {2, 4, 6, 9}};
  const std::vector<Rect> b = {{5, 2, 12, 6}};
  const PixelSet aPixels = PixelsOf(a), bPixels = PixelsOf(b);
  const auto keep = [](const PixelSet& from, const PixelSet& other, bool inOther) {
    PixelSet kept;
    for (const auto& pixel : from) {
      if ((other.count(pixel) != 0) == inOther) kept.insert(pixel);
    }
    return kept;
  };
  PixelSet both = aPixels;
  both.insert(bPixels.begin(), bPixels.end());
  PixelSet onlyOne = keep(aPixels, bPixels, false);
  const PixelSet onlyB = keep(bPixels, aPixels, false);
  onlyOne.insert(onlyB.begin(), onlyB.end());
  struct ModeCase {
    const char* name;
    gdi::CombineMode mode;
    PixelSet expected;
  };
  const ModeCase cases[] = {
      {"and", gdi::CombineMode::And, keep(aPixels, bPixels, true)},
      {"or", gdi::CombineMode::Or, both},
      {"xor", gdi::CombineMode::Xor, onlyOne},
      {"diff", gdi::CombineMode::Diff, keep(aPixels, bPixels, false)},
      {"copy", gdi::CombineMode::Copy, aPixels},
  };
  enum class Into { First, Second, Apart };
  for (const ModeCase& c : cases) {
    for (const Into into : {Into::First, Into::Second, Into::Apart}) {
      const RegionHandle first = MakeRegion(a);
      const RegionHandle second = MakeRegion(b);
      const RegionHandle apart = MakeRegion({{20, 20, 21, 21}});
      const RegionHandle target = into == Into::First ? first : into == Into::Second ? second : apart;
      const char* place = into == Into::First ? "first" : into == Into::Second ? "second" : "apart";
      const int complexity = gdi::CombineRgn(target, first, second, c.mode);
      EXPECT_EQ(PixelsOf(target), c.expected) << c.name << " into " << place;
      EXPECT_EQ(complexity, c.expected.empty() ? 1 : 3) << c.name << " into " << place;
      if (into != Into::First) {
        EXPECT_EQ(PixelsOf(first), aPixels) << c.name << " into " << place;
      }
      if (into != Into::Second) {
        EXPECT_EQ(PixelsOf(second), bPixels) << c.name << " into " << place;
      }
      for (const RegionHandle r : {first, second, apart}) gdi::DeleteObject(r);
    }
  }
}

TEST(GtkRegions, UnionIntoOneOfItsSourcesLeavesTheOtherAsItWas) {
  const std::vector<Rect> a = {{0, 0, 8, 4}, {2, 4, 6, 9}};
  const std::vector<Rect> b = {{5, 2, 12, 6}};
  // The expected union: a covers 32 + 20 = 52 pixels, b covers 28, and 8 of them are common to
  // both, which leaves 72.
  PixelSet both = PixelsOf(a);
  const PixelSet bPixels = PixelsOf(b);
  both.insert(bPixels.begin(), bPixels.end());

  enum class Into { First, Second, Apart };
  // The regions are made anew for each target, because the union overwrites one of them.
  for (const Into into : {Into::First, Into::Second, Into::Apart}) {
    const RegionHandle first = MakeRegion(a);
    const RegionHandle second = MakeRegion(b);
    const RegionHandle apart = MakeRegion({});
    const RegionHandle target = into == Into::First ? first : into == Into::Second ? second : apart;
    EXPECT_EQ(gdi::CombineRgn(target, first, second, gdi::CombineMode::Or), 3);
    EXPECT_EQ(PixelsOf(target), both);
    // A source is compared only when it was not the target; with Apart both sources are checked.
    if (into != Into::First) {
      EXPECT_EQ(PixelsOf(first), PixelsOf(a));
    }
    if (into != Into::Second) {
      EXPECT_EQ(PixelsOf(second), bPixels);
    }
    // The target is one of these three handles, so it is deleted here once and needs no call of
    // its own.
    for (const RegionHandle r : {first, second, apart}) gdi::DeleteObject(r);
  }

  // Target and both sources are one region here, so a union that emptied its target before reading
  // the sources would lose the shape.
  const RegionHandle self = MakeRegion(a);
  gdi::CombineRgn(self, self, self, gdi::CombineMode::Or);
  EXPECT_EQ(PixelsOf(self), PixelsOf(a)) << "a region united with itself";
  gdi::DeleteObject(self);
}

// The same rectangle data, or the same two regions united, may give regions that
// share their rectangles; a change to one of them leaves the others as they were,
// and so does a change to the region selected as a clip.
TEST(GtkRegions, AChangeToOneOfTheRegionsMadeAlikeLeavesTheOthers) {
  const std::vector<Rect> shape = {{0, 0, 8, 4}, {2, 4, 6, 9}};
  const std::vector<Rect> beside = {{5, 2, 12, 6}};
  PixelSet united = PixelsOf(shape);
  const PixelSet besidePixels = PixelsOf(beside);
  united.insert(besidePixels.begin(), besidePixels.end());
  struct Change {
    const char* name;
    // The second region is the other operand of the combining changes; the offset ignores it.
    void (*apply)(RegionHandle changed, RegionHandle other);
  };
  // Every change has to alter the shape, or the test would prove nothing. From the 52 pixels of
  // shape and the 28 of beside, And leaves 8, Or 72, Xor 64, Diff 44 and Copy 28; the offset keeps
  // the size but moves the pixels.
  const Change changes[] = {
      {"offset", [](RegionHandle r, RegionHandle) { gdi::OffsetRgn(r, 3, 1); }},
      {"intersected", [](RegionHandle r, RegionHandle o) { gdi::CombineRgn(r, r, o, gdi::CombineMode::And); }},
      {"united", [](RegionHandle r, RegionHandle o) { gdi::CombineRgn(r, r, o, gdi::CombineMode::Or); }},
      {"xored", [](RegionHandle r, RegionHandle o) { gdi::CombineRgn(r, r, o, gdi::CombineMode::Xor); }},
      {"subtracted", [](RegionHandle r, RegionHandle o) { gdi::CombineRgn(r, r, o, gdi::CombineMode::Diff); }},
      {"copied over", [](RegionHandle r, RegionHandle o) { gdi::CombineRgn(r, o, {}, gdi::CombineMode::Copy); }},
  };
  const std::vector<std::int32_t> data = RegionData(shape);
  platform::FormDesign design;
  design.name = L"ClipForm";
  platform::Form form(design);
  form.SetAutoRedraw(true);
  for (const Change& change : changes) {
    // Two pairs may share rectangles: changed and alike come from the same data, union1 and union2
    // from the same union. Only the first of each pair is altered, and the second is then compared
    // with its expected pixels.
    const RegionHandle changed = RegionFromData(data);
    const RegionHandle alike = RegionFromData(data);
    const RegionHandle other = MakeRegion(beside);
    const RegionHandle union1 = MakeRegion({});
    const RegionHandle union2 = MakeRegion({});
    gdi::CombineRgn(union1, alike, other, gdi::CombineMode::Or);
    gdi::CombineRgn(union2, alike, other, gdi::CombineMode::Or);
    // Selected before the change, so that the clip the device context holds can be compared with
    // the shape as it was at this moment.
    gdi::SelectClipRgn(form.hdc(), changed);
    change.apply(changed, other);
    change.apply(union1, other);
    EXPECT_EQ(PixelsOf(alike), PixelsOf(shape)) << change.name;
    EXPECT_EQ(PixelsOf(union2), united) << change.name;
    EXPECT_EQ(PixelsOf(platform::gtk::FindDc(form.hdc())->clip.get()), PixelsOf(shape)) << change.name;
    EXPECT_NE(PixelsOf(changed), PixelsOf(shape)) << change.name << ": the change itself";
    // The null handle takes the clip away again, so the next change starts with an unclipped form.
    gdi::SelectClipRgn(form.hdc(), RegionHandle{});
    for (const RegionHandle r : {changed, alike, other, union1, union2}) gdi::DeleteObject(r);
  }
}

// Many different regions made one after another, more than are remembered for
// reuse and taking the places of the handle table again and again: the ones still
// alive keep their rectangles, and the same data still makes the same region.
TEST(GtkRegions, RegionsStayWhatTheyAreWhileManyOthersAreMade) {
  // Counted before any region is made, so that the last check shows every region made here was
  // released.
  const std::size_t liveBefore = platform::gtk::LiveRegionCount();
  const std::vector<Rect> shape = {{0, 0, 6, 3}, {1, 3, 5, 7}};
  const RegionHandle kept = MakeRegion(shape);
  RegionHandle united = MakeRegion({});
  gdi::CombineRgn(united, kept, kept, gdi::CombineMode::Or);
  PixelSet moved;
  // Each i gives its own offset, i % 300 to the right and i / 300 down, so 2000 different regions
  // are made, each with a different union with kept.
  for (int i = 0; i < 2000; ++i) {
    // Every pass starts from the same data, after the region made from it in the pass before was
    // moved. If an offset reached rectangles remembered for that data, the next region would start
    // in the wrong place.
    const RegionHandle made = MakeRegion(shape);
    gdi::OffsetRgn(made, i % 300, i / 300);
    const RegionHandle both = MakeRegion({});
    gdi::CombineRgn(both, made, kept, gdi::CombineMode::Or);
    // Read while the region is still alive, and after all the earlier offsets have had their
    // chance to disturb it.
    if (i == 1999) moved = PixelsOf(made);
    gdi::DeleteObject(made);
    gdi::DeleteObject(both);
  }
  EXPECT_EQ(PixelsOf(kept), PixelsOf(shape));
  EXPECT_EQ(PixelsOf(united), PixelsOf(shape));
  std::vector<Rect> last = shape;
  // The last pass moved by 1999 % 300 = 199 and 1999 / 300 = 6, so {0, 0, 6, 3} is expected at
  // {199, 6, 205, 9}.
  for (Rect& r : last) {
    r.left += 1999 % 300, r.right += 1999 % 300, r.top += 1999 / 300, r.bottom += 1999 / 300;
  }
  EXPECT_EQ(moved, PixelsOf(last));
  gdi::DeleteObject(kept);
  gdi::DeleteObject(united);
  EXPECT_EQ(platform::gtk::LiveRegionCount(), liveBefore);
}

// Rectangle data read again from the same place gives the rectangles it holds now.
TEST(GtkRegions, DataChangedInPlaceMakesTheNewRegion) {
  std::vector<std::int32_t> data = RegionData({{0, 0, 4, 4}});
  // This region stays alive while data gets new contents, and it is compared with its first
  // rectangle at the end: a region must not look back at the caller's data.
  const RegionHandle before = RegionFromData(data);
  const std::vector<Rect> moved = {{2, 1, 9, 3}};
  data = RegionData(moved);  // the same size: the same buffer
  const RegionHandle after = RegionFromData(data);
  EXPECT_EQ(PixelsOf(after), PixelsOf(moved));
  EXPECT_EQ(PixelsOf(before), PixelsOf(std::vector<Rect>{{0, 0, 4, 4}}));
  gdi::DeleteObject(before);
  gdi::DeleteObject(after);
}

// A redraw repeats the region calls of the one before, in the same order; one that
// differs in a single call (another offset, other data at the same place, another
// order) gets that call's own region, and the calls after it theirs, as does the
// unchanged redraw after it.
TEST(GtkRegions, ARedrawDifferingInOneCallGetsThatCallsOwnRegions) {
  struct Draw {
    const char* name;
    std::vector<Rect> first, second;  // the two shapes' rectangles, before moving
    int firstDx, secondDx;
    bool secondFirst;  // made and moved in the other order
  };
  const std::vector<Rect> square = {{0, 0, 4, 4}};
  const std::vector<Rect> bar = {{0, 1, 9, 3}, {2, 3, 5, 6}};
  const std::vector<Rect> wide = {{0, 0, 12, 2}};
  const Draw draws[] = {
      {"the first redraw", square, bar, 0, 20, false},
      {"the same again", square, bar, 0, 20, false},
      {"the first shape moved elsewhere", square, bar, 5, 20, false},
      {"the second shape's data changed in place", square, wide, 0, 20, false},
      {"the same shapes made in the other order", square, bar, 0, 20, true},
      {"the first redraw once more", square, bar, 0, 20, false},
  };
  // The data stays at the same addresses from one redraw to the next, as the
  // catalogue's does; only its contents change.
  std::vector<std::int32_t> firstData(8 + 4 * 2), secondData(8 + 4 * 2);
  const auto fill = [](std::vector<std::int32_t>& data, const std::vector<Rect>& rects) {
    const std::vector<std::int32_t> made = RegionData(rects);
    std::fill(data.begin(), data.end(), 0);
    std::copy(made.begin(), made.end(), data.begin());
  };
  const auto moved = [](std::vector<Rect> rects, int dx) {
    for (Rect& r : rects) r.left += dx, r.right += dx;
    return PixelsOf(rects);
  };
  const std::size_t liveBefore = platform::gtk::LiveRegionCount();
  for (const Draw& draw : draws) {
    fill(firstData, draw.first);
    fill(secondData, draw.second);
    const auto make = [](const std::vector<std::int32_t>& data, int dx) {
      const RegionHandle region = RegionFromData(data);
      gdi::OffsetRgn(region, dx, 0);
      return region;
    };
    RegionHandle first{}, second{};
    if (draw.secondFirst) {
      second = make(secondData, draw.secondDx);
      first = make(firstData, draw.firstDx);
    } else {
      first = make(firstData, draw.firstDx);
      second = make(secondData, draw.secondDx);
    }
    gdi::CombineRgn(second, first, second, gdi::CombineMode::Or);
    PixelSet both = moved(draw.first, draw.firstDx);
    const PixelSet secondPixels = moved(draw.second, draw.secondDx);
    both.insert(secondPixels.begin(), secondPixels.end());
    EXPECT_EQ(PixelsOf(first), moved(draw.first, draw.firstDx)) << draw.name;
    EXPECT_EQ(PixelsOf(second), both) << draw.name;
    gdi::DeleteObject(first);
    gdi::DeleteObject(second);
  }
  EXPECT_EQ(platform::gtk::LiveRegionCount(), liveBefore);
}

// --- A form that draws --------------------------------------------------------------

constexpr int kWidth = 496, kHeight = 56;
constexpr platform::Color kBack = platform::Rgb(0x20, 0x40, 0x60);
// The colour of kBack in the form that PixelOf returns. The two must be changed together, since
// cleared pixels are compared with this one.
constexpr std::uint32_t kBackPixel = 0x204060;

// Form, label and picture positions are given in twips. The horizontal factor is used for heights
// and tops too, so the tests count on it being the same in both directions.
double Twips(int pixels) { return pixels * platform::Screen::TwipsPerPixelX(); }

platform::FormDesign StripDesign() {
  platform::FormDesign design;
  design.name = L"SurfaceTestForm";
  design.caption = L"SurfaceTestForm";
  design.clientWidth = Twips(kWidth);
  design.clientHeight = Twips(kHeight);
  design.backColor = kBack;
  return design;
}

platform::LabelDesign LabelAt(int left, int top) {
  platform::LabelDesign design;
  design.caption = L"000000";
  design.left = Twips(left);
  design.top = Twips(top);
  design.width = Twips(60);
  design.height = Twips(16);
  design.foreColor = platform::Rgb(0xFF, 0xFF, 0xFF);
  design.font.name = L"ＭＳ ゴシック";
  design.font.points = 9;
  return design;
}

class StripForm : public platform::Form {
 public:
  // The label is designed for x 200 to 259 and y 20 to 35. That is clear of what the ShownStrip
  // tests draw, the picture's clip up to x 13 and the red spot at x 100 to 109, so the label and
  // the drawing can be checked apart.
  StripForm() : Form(StripDesign()), label(*this, LabelAt(200, 20)) {}
  platform::Label label;
};

const platform::Picture& CatalogPicture(int index) {
  return frm_RGN_Picture::Instance().pPicture(index);
}

// Expected colours are read from the picture's own surface, so no test depends on fixed picture
// contents. The position counts from the picture's corner and must lie inside it.
std::uint32_t PicturePixel(int index, int x, int y) {
  return PixelOf(CatalogPicture(index).GetNative()->surface.get(), x, y);
}

// The form's surface as a reader through its device context finds it: drawing
// held back is done first.
cairo_surface_t* SurfaceOf(platform::Form& form) {
  // Called for its effect alone. The surface returned next is borrowed from the form, and callers
  // must not destroy it.
  platform::gtk::FindDc(form.hdc())->Pixels();
  return form.GetNative()->surface.get();
}

// Runs events until the time is up and not just until the queue is empty, because a repaint may
// fall due later. The pause of 2 ms between passes keeps the wait from spinning.
void PumpFor(std::chrono::milliseconds duration) {
  const auto end = std::chrono::steady_clock::now() + duration;
  while (std::chrono::steady_clock::now() < end) {
    platform::App::DoEvents();
    g_usleep(2000);
  }
}

// The flag tells an unclipped copy from a clipped one, since an empty list of rectangles alone
// could mean either. The position is in pixels.
struct ClipCase {
  const char* name;
  bool clipped;
  std::vector<Rect> clip;
  int picture, x, y;
};

TEST(GtkSurface, PictureCopiesExactlyItsPixelsInsideTheClip) {
  // Two cases run off the surface. At x = -6, surface column 0 must show picture column 6; at y =
  // 47, at most the nine rows 47 to 55 fit on the 56 rows.
  const ClipCase cases[] = {
      {"unclipped", false, {}, 1, 40, 8},
      {"one rectangle inside", true, {{44, 10, 50, 20}}, 2, 40, 8},
      {"across the picture's edges", true, {{30, 0, 45, 12}, {52, 20, 70, 40}}, 3, 40, 8},
      {"beside the picture", true, {{100, 0, 120, 20}}, 4, 40, 8},
      {"partly off the left edge", false, {}, 5, -6, 4},
      {"partly off the bottom edge", true, {{0, 0, 496, 56}}, 6, 300, 47},
      {"score panel, shaped clip", true, {{3, 0, 13, 1}, {1, 1, 15, 2}, {0, 2, 40, 14}}, 0, 0, 0},
  };
  StripForm form;
  form.Load();
  form.SetAutoRedraw(true);
  for (const ClipCase& c : cases) {
    // Back to the plain background, so that pixels left by the case before cannot pass for copied
    // ones.
    form.Cls();
    const RegionHandle clip = c.clipped ? MakeRegion(c.clip) : RegionHandle{};
    gdi::SelectClipRgn(form.hdc(), clip);
    form.PaintPicture(CatalogPicture(c.picture), Twips(c.x), Twips(c.y));
    // The clip is gone before the surface is read below, so a copy that was held back until then
    // must still be limited by the clip it was called with.
    gdi::SelectClipRgn(form.hdc(), RegionHandle{});
    if (clip != RegionHandle{}) gdi::DeleteObject(clip);

    const PixelSet inClip = PixelsOf(c.clip);
    const int width = CatalogPicture(c.picture).WidthPixels();
    const int height = CatalogPicture(c.picture).HeightPixels();
    cairo_surface_t* surface = SurfaceOf(form);
    int differences = 0;
    // Walks the whole surface and not just the picture's area, so a pixel written outside the
    // picture or the clip is found too.
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const bool onPicture = x >= c.x && x < c.x + width && y >= c.y && y < c.y + height;
        const bool copied = onPicture && (!c.clipped || inClip.count({x, y}) != 0);
        const std::uint32_t expected = copied ? PicturePixel(c.picture, x - c.x, y - c.y) : kBackPixel;
        // The count rises only for a wrong pixel, because the second operand is not evaluated
        // otherwise. All wrong pixels are counted, but only the first three get a message.
        if (PixelOf(surface, x, y) != expected && ++differences <= 3) {
          ADD_FAILURE() << c.name << ": pixel (" << x << ", " << y << ") is " << std::hex
                        << PixelOf(surface, x, y) << ", not " << expected;
        }
      }
    }
    EXPECT_EQ(differences, 0) << c.name;
  }
}

// A picture copied as the region canvas copies one: through its clip (none when
// empty) at (x, y) in pixels; kClear instead of a picture clears the surface.
struct Copy {
  int picture, x, y;
  std::vector<Rect> clip;
};
constexpr int kClear = -1;

void Redraw(platform::Form& form, const std::vector<Copy>& copies,
            const std::function<void()>& afterEach = {}) {
  form.Cls();
  if (afterEach) afterEach();
  for (const Copy& copy : copies) {
    if (copy.picture == kClear) {
      form.Cls();
      if (afterEach) afterEach();
      continue;
    }
    const RegionHandle clip = copy.clip.empty() ? RegionHandle{} : MakeRegion(copy.clip);
    gdi::SelectClipRgn(form.hdc(), clip);
    form.PaintPicture(CatalogPicture(copy.picture), Twips(copy.x), Twips(copy.y));
    gdi::SelectClipRgn(form.hdc(), RegionHandle{});
    if (clip != RegionHandle{}) gdi::DeleteObject(clip);
    if (afterEach) afterEach();
  }
}

// The pixels that the copies leave on a cleared surface, compared with the
// surface's; the number of pixels that differ, the first few reported.
int DifferencesFrom(platform::Form& form, const std::vector<Copy>& copies, const char* name) {
  std::vector<std::uint32_t> expected(static_cast<std::size_t>(kWidth) * kHeight, kBackPixel);
  for (const Copy& copy : copies) {
    if (copy.picture == kClear) {
      std::fill(expected.begin(), expected.end(), kBackPixel);
      continue;
    }
    const PixelSet inClip = PixelsOf(copy.clip);
    const platform::Picture& picture = CatalogPicture(copy.picture);
    for (int y = std::max(copy.y, 0); y < std::min(copy.y + picture.HeightPixels(), kHeight); ++y) {
      for (int x = std::max(copy.x, 0); x < std::min(copy.x + picture.WidthPixels(), kWidth); ++x) {
        if (copy.clip.empty() || inClip.count({x, y}) != 0) {
          expected[static_cast<std::size_t>(y) * kWidth + x] = PicturePixel(copy.picture, x - copy.x, y - copy.y);
        }
      }
    }
  }
  cairo_surface_t* surface = SurfaceOf(form);
  int differences = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const std::uint32_t want = expected[static_cast<std::size_t>(y) * kWidth + x];
      if (PixelOf(surface, x, y) != want && ++differences <= 3) {
        ADD_FAILURE() << name << ": pixel (" << x << ", " << y << ") is " << std::hex
                      << PixelOf(surface, x, y) << ", not " << want;
      }
    }
  }
  return differences;
}

struct RedrawCase {
  const char* name;
  std::vector<Copy> first, second;
};

// A redraw that begins as the last one did draws nothing for the steps it repeats,
// yet the surface holds exactly what its own steps leave, whenever it is looked at:
// at the end, and after each step of the redraw.
TEST(GtkSurface, ARedrawLeavesItsOwnPixelsWhateverTheRedrawBeforeIt) {
  const std::vector<Rect> cell = {{12, 10, 24, 20}};
  const std::vector<Rect> otherCell = {{10, 8, 20, 26}};
  const RedrawCase cases[] = {
      {"the same steps", {{1, 10, 8, cell}, {2, 60, 8, {}}}, {{1, 10, 8, cell}, {2, 60, 8, {}}}},
      {"one step fewer", {{1, 10, 8, cell}, {2, 60, 8, {}}}, {{1, 10, 8, cell}}},
      {"one step more", {{1, 10, 8, cell}}, {{1, 10, 8, cell}, {2, 60, 8, {}}}},
      {"another picture between", {{1, 0, 0, {}}, {2, 30, 0, {}}, {3, 60, 0, {}}},
       {{1, 0, 0, {}}, {4, 30, 0, {}}, {3, 60, 0, {}}}},
      {"a picture moved", {{1, 0, 0, {}}, {2, 30, 0, {}}}, {{1, 0, 0, {}}, {2, 34, 2, {}}}},
      {"another clip", {{1, 10, 8, cell}}, {{1, 10, 8, otherCell}}},
      {"overlapping, the first left out", {{1, 10, 0, {}}, {2, 18, 0, {}}}, {{2, 18, 0, {}}}},
      {"nothing drawn", {{1, 10, 8, cell}, {2, 60, 8, {}}}, {}},
      {"cleared again after a repeated step, then another picture",
       {{1, 10, 8, cell}, {2, 60, 8, {}}}, {{1, 10, 8, cell}, {kClear, 0, 0, {}}, {3, 30, 0, {}}}},
      {"cleared again after a repeated step, then repeating again",
       {{1, 10, 8, cell}, {2, 60, 8, {}}},
       {{1, 10, 8, cell}, {kClear, 0, 0, {}}, {1, 10, 8, cell}, {2, 60, 8, {}}}},
  };
  StripForm form;
  form.Load();
  form.SetAutoRedraw(true);
  for (const RedrawCase& c : cases) {
    Redraw(form, c.first);
    EXPECT_EQ(DifferencesFrom(form, c.first, c.name), 0) << c.name << ", the first redraw";
    Redraw(form, c.second);
    EXPECT_EQ(DifferencesFrom(form, c.second, c.name), 0) << c.name;

    Redraw(form, c.first);
    std::size_t done = 0;  // looked at after the clear and after each copy
    Redraw(form, c.second, [&] {
      const std::vector<Copy> sofar(c.second.begin(), c.second.begin() + static_cast<std::ptrdiff_t>(done));
      EXPECT_EQ(DifferencesFrom(form, sofar, c.name), 0) << c.name << ", after " << done << " copies";
      ++done;
    });
  }

  Redraw(form, cases[0].first);
  const std::uint64_t writes = platform::gtk::FindDc(form.hdc())->writes();
  Redraw(form, cases[0].first);
  EXPECT_EQ(platform::gtk::FindDc(form.hdc())->writes(), writes) << "the repeated redraw drew";
  EXPECT_EQ(DifferencesFrom(form, cases[0].first, "repeated"), 0);
}

// The owner of a surface skips composing a frame only while no write on it went
// uncounted, so every drawing call counts exactly the writes it makes: a call that
// draws nothing counts nothing, and a label repeated from its saved pixels counts
// like one drawn afresh.
TEST(GtkSurface, EveryDrawingCallCountsTheWriteItMakes) {
  StripForm form;
  form.Load();  // makes the label's font
  // A device context of its own on a fresh image, so the form's own drawing does not enter the
  // counts.
  platform::gtk::OwnedDc dc;
  const platform::gtk::SharedImage frame = platform::gtk::NewImage(496, 56);
  dc.PointAt(frame.get());
  // An A8 image holds alpha only and no colour. Copying it is expected to draw nothing and so to
  // count nothing.
  const platform::gtk::SharedImage notColour = platform::gtk::SharedImage::Adopt(
      cairo_image_surface_create(CAIRO_FORMAT_A8, 8, 8));
  const platform::BrushHandle red =
      gdi::CreateBrushIndirect({gdi::BrushStyle::Solid, platform::Rgb(0xFF, 0, 0), 0});
  const platform::BrushHandle hollow = gdi::CreateBrushIndirect({gdi::BrushStyle::Null, 0, 0});
  const platform::BrushHandle gone =
      gdi::CreateBrushIndirect({gdi::BrushStyle::Solid, platform::Rgb(0, 0, 0xFF), 0});
  // Deleted before its first use: the variable still holds the old handle value, but it no longer
  // names a brush.
  gdi::DeleteObject(gone);
  const RegionHandle spot = MakeRegion({{100, 0, 110, 10}});
  struct Case {
    const char* name;
    std::function<void()> draw;
    std::uint64_t writes;
  };
  // The order matters for the last two cases: the first Paint draws the label and the second finds
  // its pixels saved. The cairo case opens and closes a drawing without drawing anything in it,
  // and still counts one write.
  const Case cases[] = {
      {"a fill", [&] { platform::gtk::FillImage(dc.get(), kBack); }, 1},
      {"a copy", [&] { platform::gtk::CopyImage(dc.get(), CatalogPicture(1).GetNative()->surface.get(), 4, 4); }, 1},
      {"a copy of no colour image",
       [&] { platform::gtk::CopyImageThrough(dc.get(), notColour.get(), 4, 4, nullptr); }, 0},
      {"a region filled", [&] { gdi::FillRgn(dc.get(), spot, red); }, 1},
      {"a region filled by a hollow brush", [&] { gdi::FillRgn(dc.get(), spot, hollow); }, 0},
      {"a region filled by a deleted brush", [&] { gdi::FillRgn(dc.get(), spot, gone); }, 0},
      {"no region filled", [&] { gdi::FillRgn(dc.get(), RegionHandle{}, red); }, 0},
      {"a cairo drawing", [&] { platform::gtk::DcDrawing drawing(dc.get()); }, 1},
      {"a label drawn", [&] { form.label.Paint(dc.get()); }, 1},
      {"the label from its saved pixels", [&] { form.label.Paint(dc.get()); }, 1},
  };
  for (const Case& c : cases) {
    // The counter runs on through all the cases, so each one is judged by the difference it makes.
    const std::uint64_t before = platform::gtk::FindDc(dc.get())->writes();
    c.draw();
    EXPECT_EQ(platform::gtk::FindDc(dc.get())->writes() - before, c.writes) << c.name;
  }
  gdi::DeleteObject(spot);
  gdi::DeleteObject(red);
  gdi::DeleteObject(hollow);
}

// A shown strip, its draw signals counted.
class ShownStrip : public ::testing::Test {
 protected:
  void SetUp() override {
    form.Load();
    form.SetAutoRedraw(true);
    form.Show();
    // The handler counts into draws and returns FALSE, which lets GTK go on to the other handlers,
    // so counting does not keep the window from being painted.
    g_signal_connect(form.GetNative()->window, "draw",
                     G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer count) -> gboolean {
                       ++*static_cast<int*>(count);
                       return FALSE;
                     }),
                     &draws);
    // Every test of this fixture starts with picture 1 on show. The wait lets the repaints caused
    // by showing the window pass before a test counts its own.
    Draw(1);
    PumpFor(std::chrono::milliseconds(300));  // the first exposure
  }

  // A redraw as the region canvas makes one: clear, then a picture through its clip.
  void Draw(int picture) {
    // The clip covers pixels (2, 2) to (13, 13), so (5, 5) shows the picture and (1, 1) the
    // background. The region is made anew at each call, so a repeated redraw cannot rely on
    // getting the same handle.
    form.Cls();
    const RegionHandle clip = MakeRegion({{2, 2, 14, 14}});
    gdi::SelectClipRgn(form.hdc(), clip);
    form.PaintPicture(CatalogPicture(picture), 0, 0);
    gdi::SelectClipRgn(form.hdc(), RegionHandle{});
    gdi::DeleteObject(clip);
  }

  // Reads the composed frame, label included, where SurfaceOf gives the drawing alone. The frame
  // follows a change once the events have run, so the tests pump before they look.
  std::uint32_t Shown(int x, int y) { return PixelOf(form.GetNative()->shown.get(), x, y); }

  // Row by row over the label's box, so two results are equal only if every pixel in the box is
  // the same.
  std::vector<std::uint32_t> ShownLabelBox() {
    std::vector<std::uint32_t> pixels;
    const platform::LabelBox box = form.label.BoxInPixels();
    for (int y = box.top; y < box.bottom; ++y) {
      for (int x = box.left; x < box.right; ++x) pixels.push_back(Shown(x, y));
    }
    return pixels;
  }

  // Draw signals while the events run for a while.
  int DrawsWithin(std::chrono::milliseconds duration) {
    // Only the increase is returned, so earlier repaints do not matter. A repaint asked for just
    // before the call is still counted, as it is handled while the events run.
    const int before = draws;
    PumpFor(duration);
    return draws - before;
  }

  StripForm form;
  int draws = 0;
};

TEST_F(ShownStrip, TheSameRedrawRepaintsNothingAndADifferentOneIsShown) {
  // Shown reads this image, so the test stops here if no frame was composed.
  ASSERT_TRUE(form.GetNative()->shown);
  EXPECT_EQ(Shown(5, 5), PicturePixel(1, 5, 5));
  EXPECT_EQ(Shown(1, 1), kBackPixel) << "outside the clip";

  // The same steps as in SetUp: the surface ends up as it was, so no draw signal may come.
  Draw(1);
  EXPECT_EQ(DrawsWithin(std::chrono::milliseconds(200)), 0);
  EXPECT_EQ(Shown(5, 5), PicturePixel(1, 5, 5));

  // The two pictures must differ at the pixel looked at, or the check after the second redraw
  // could pass with the old picture still on show.
  ASSERT_NE(PicturePixel(2, 5, 5), PicturePixel(1, 5, 5));
  Draw(2);
  // At least one and not exactly one, since the toolkit may repaint more often than asked.
  EXPECT_GE(DrawsWithin(std::chrono::milliseconds(300)), 1);
  EXPECT_EQ(Shown(5, 5), PicturePixel(2, 5, 5));
}

// A redraw outside a tick, which no DoEvents follows (a click's handler), is shown
// by the program's main loop alone, as it waits for its next event.
TEST_F(ShownStrip, ARedrawThatNoDoEventsFollowsIsShownByTheMainLoop) {
  ASSERT_NE(PicturePixel(2, 5, 5), PicturePixel(1, 5, 5));
  Draw(2);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_timeout_add(300, [](gpointer waiting) {
    g_main_loop_quit(static_cast<GMainLoop*>(waiting));
    return G_SOURCE_REMOVE;
  }, loop);
  const int before = draws;
  g_main_loop_run(loop);
  g_main_loop_unref(loop);
  EXPECT_GE(draws - before, 1);
  EXPECT_EQ(Shown(5, 5), PicturePixel(2, 5, 5));
}

TEST_F(ShownStrip, DrawingBesideTheRepeatedStepsIsShown) {
  // The redraw repeats the last one, so the red spot below is the only change that can make the
  // frame differ.
  Draw(1);
  const platform::BrushHandle red = gdi::CreateBrushIndirect({gdi::BrushStyle::Solid, platform::Rgb(0xFF, 0, 0), 0});
  const RegionHandle spot = MakeRegion({{100, 0, 110, 10}});
  ASSERT_TRUE(gdi::FillRgn(form.hdc(), spot, red));
  gdi::DeleteObject(spot);
  gdi::DeleteObject(red);
  EXPECT_GE(DrawsWithin(std::chrono::milliseconds(300)), 1);
  EXPECT_EQ(Shown(105, 5), 0xFF0000u);
  EXPECT_EQ(Shown(5, 5), PicturePixel(1, 5, 5));

  // These are the steps of the redraw before, but the spot was filled in between, so the surface
  // no longer holds what those steps left and the repeat must restore it.
  Draw(1);  // the clear covers the red spot again
  PumpFor(std::chrono::milliseconds(100));
  EXPECT_EQ(Shown(105, 5), kBackPixel);
}

TEST_F(ShownStrip, TheLabelFollowsItsCaptionOverTheSameDrawing) {
  const std::vector<std::uint32_t> zeros = ShownLabelBox();
  // Makes sure that the text leaves a mark; otherwise the comparisons with zeros below would only
  // compare background.
  ASSERT_NE(zeros, std::vector<std::uint32_t>(zeros.size(), kBackPixel)) << "no text drawn";

  // The drawing on the surface is repeated unchanged, so the repaint has to come from the caption
  // alone.
  form.label.SetCaption(L"000120");
  Draw(1);
  EXPECT_GE(DrawsWithin(std::chrono::milliseconds(300)), 1);
  EXPECT_NE(ShownLabelBox(), zeros);

  form.label.SetCaption(L"000000");
  Draw(1);
  PumpFor(std::chrono::milliseconds(200));
  EXPECT_EQ(ShownLabelBox(), zeros) << "the same caption over the same pixels";

  // The caption stays the same while the background changes, so label pixels kept from the old
  // background must not be shown again.
  form.SetBackColor(platform::Rgb(0x00, 0x80, 0x00));  // other pixels under the label
  Draw(1);
  PumpFor(std::chrono::milliseconds(200));
  const platform::LabelBox box = form.label.BoxInPixels();
  // The box's right and bottom are exclusive, so this is its last pixel. It is expected to show
  // the form's new colour through the label.
  EXPECT_EQ(Shown(box.right - 1, box.bottom - 1), 0x008000u);
  EXPECT_NE(ShownLabelBox(), zeros);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // GoogleTest has read its flags by now, so a run that only lists the tests skips starting GTK
  // and needs no display. Any other run ends with 1 when the start fails, before a test could make
  // a window.
  if (!GTEST_FLAG_GET(list_tests) && !platform::gtk::Start(&argc, &argv)) return 1;
  return RUN_ALL_TESTS();
}
