// A Linux label letters its caption as Pango letters it, pixel for pixel: in the
// installed font's own glyphs where that font has every character (its advances
// rounded, its baseline, a bold made by emboldening), and through Pango's fallback
// fonts where it lacks one. Runs on the fonts the test rig installs (IPA,
// Liberation); needs the X display for its forms.
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/Form.h"
#include "platform/Label.h"
#include "platform/Screen.h"
#include "platform/gtk/FontCache.h"
#include "platform/gtk/FontFamily.h"
#include "platform/gtk/Loop.h"
#include "platform/gtk/Surface.h"
#include "platform/gtk/Utf8.h"

namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 40;
constexpr int kLeft = 7;
constexpr int kTop = 5;

double Twips(int pixels) { return pixels * platform::Screen::TwipsPerPixelX(); }

platform::FormDesign FrameDesign() {
  platform::FormDesign design;
  design.name = L"LabelTestForm";
  design.caption = L"LabelTestForm";
  design.clientWidth = Twips(kWidth);
  design.clientHeight = Twips(kHeight);
  return design;
}

struct Lettering {
  const char* what;
  const wchar_t* face;
  double points;
  bool bold;
  const wchar_t* caption;
  bool fontLacksACharacter;
};

const Lettering kLetterings[] = {
    {"the strip's greeting", L"ＭＳ ゴシック", 8.25, true, L"Click!", false},
    {"the strip's score", L"ＭＳ ゴシック", 8.25, true, L"000120", false},
    {"the strip's caption before it loads", L"ＭＳ ゴシック", 8.25, true, L"Label1", false},
    {"a Japanese caption in a proportional face", L"ＭＳ Ｐゴシック", 9, false, L"ハイスコア",
     false},
    {"a face with a bold of its own, kerned pairs", L"MS Sans Serif", 8, true, L"AVAWAy To", false},
    {"a serif face, not bold", L"Times New Roman", 12, false, L"Tovrel 1.0", false},
    {"Latin and Japanese letters in one font, each its own run", L"ＭＳ Ｐゴシック", 9, false,
     L"Best 得点", false},
    {"Japanese in a Western font: Pango's fallback fonts", L"MS Sans Serif", 9, false,
     L"最高得点", true},
    {"a caption partly in letters the font lacks", L"MS Sans Serif", 9, true, L"Best 得点", true},
    // A line break is no character of any font's: Pango breaks the lines.
    {"two lines", L"ＭＳ ゴシック", 9, false, L"12\n34", true},
};

platform::LabelDesign DesignOf(const Lettering& lettering) {
  platform::LabelDesign design;
  design.caption = lettering.caption;
  design.left = Twips(kLeft);
  design.top = Twips(kTop);
  design.width = Twips(150);
  design.height = Twips(30);
  design.foreColor = platform::Rgb(0xF0, 0xE0, 0x10);
  design.font.name = lettering.face;
  design.font.points = lettering.points;
  design.font.bold = lettering.bold;
  return design;
}

class LabelForm : public platform::Form {
 public:
  explicit LabelForm(const Lettering& lettering)
      : Form(FrameDesign()), label(*this, DesignOf(lettering)) {}
  platform::Label label;
};

// The caption as Pango lays it out in the label's family, size and weight, at the
// box's top left, clipped to the box.
platform::gtk::SharedImage PangoLettering(const Lettering& lettering,
                                          const platform::LabelBox& box) {
  platform::gtk::SharedImage image = platform::gtk::NewImage(kWidth, kHeight);
  cairo_t* cr = cairo_create(image.get());
  cairo_rectangle(cr, box.left, box.top, box.right - box.left, box.bottom - box.top);
  cairo_clip(cr);
  cairo_set_source_rgb(cr, 0xF0 / 255.0, 0xE0 / 255.0, 0x10 / 255.0);
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, platform::gtk::PangoFamilies(lettering.face).c_str());
  pango_font_description_set_absolute_size(font,
                                           std::round(lettering.points * 96 / 72) * PANGO_SCALE);
  pango_font_description_set_weight(font, lettering.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  pango_layout_set_font_description(layout, font);
  const std::string text = platform::gtk::Utf8(lettering.caption);
  pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
  cairo_move_to(cr, box.left, box.top);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
  pango_font_description_free(font);
  cairo_destroy(cr);
  cairo_surface_flush(image.get());
  return image;
}

// The pixels of the image that differ in their colour, and those not black.
struct Comparison {
  int differing = 0;
  int lettered = 0;
};

Comparison Compare(cairo_surface_t* drawn, cairo_surface_t* expected) {
  cairo_surface_flush(drawn);
  Comparison result;
  const unsigned char* a = cairo_image_surface_get_data(drawn);
  const unsigned char* b = cairo_image_surface_get_data(expected);
  const int strideA = cairo_image_surface_get_stride(drawn);
  const int strideB = cairo_image_surface_get_stride(expected);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      std::uint32_t pixelA, pixelB;
      std::memcpy(&pixelA, a + y * strideA + x * 4, 4);
      std::memcpy(&pixelB, b + y * strideB + x * 4, 4);
      if (((pixelA ^ pixelB) & 0x00FFFFFFu) != 0) ++result.differing;
      if ((pixelA & 0x00FFFFFFu) != 0) ++result.lettered;
    }
  }
  return result;
}

// The caption lettered by a label made as the strip makes it, against Pango's.
void ExpectPangosLettering(const Lettering& lettering) {
  LabelForm form(lettering);
  form.Load();  // makes the label's font
  const platform::gtk::SharedImage frame = platform::gtk::NewImage(kWidth, kHeight);
  platform::gtk::OwnedDc dc;
  dc.PointAt(frame.get());
  form.label.Paint(dc.get());
  const platform::gtk::SharedImage expected = PangoLettering(lettering, form.label.BoxInPixels());
  const Comparison comparison = Compare(frame.get(), expected.get());
  EXPECT_EQ(comparison.differing, 0) << lettering.what;
  EXPECT_GT(comparison.lettered, 20) << lettering.what << ": nothing lettered";
  form.Unload();
}

// Each caption twice: with no font cache, where the label asks fontconfig, and
// with the cache that this wrote, where a label lettering in the installed font
// takes its font from there.
TEST(GtkLabel, LettersEveryCaptionAsPangoDoes) {
  const std::filesystem::path cache =
      std::filesystem::path(platform::gtk::FontCachePath()).parent_path();
  int kept = 0;
  for (const Lettering& lettering : kLetterings) {
    std::filesystem::remove_all(cache);
    {
      SCOPED_TRACE("from fontconfig");
      ExpectPangosLettering(lettering);
    }
    const platform::gtk::LabelFontRequest request{lettering.face, lettering.bold,
                                                  std::round(lettering.points * 96 / 72)};
    kept += platform::gtk::KeptFont(request).has_value();
    SCOPED_TRACE("from the font cache");
    ExpectPangosLettering(lettering);
  }
  EXPECT_EQ(kept, 6) << "the captions in one script that the font has keep their font";
}

// Whether a caption can be lettered in the installed font alone: the characters the
// font lacks send a caption to Pango, whose fallback fonts have them.
TEST(GtkLabel, TheInstalledFontHasTheCharactersOfItsCaptions) {
  for (const Lettering& lettering : kLetterings) {
    const platform::gtk::LabelFont font =
        platform::gtk::FindLabelFont(lettering.face, lettering.bold);
    ASSERT_NE(font.installed, nullptr) << lettering.what;
    EXPECT_EQ(platform::gtk::HasEveryCharacter(font.installed.get(), lettering.caption),
              !lettering.fontLacksACharacter)
        << lettering.what;
    EXPECT_EQ(platform::gtk::CharactersOf(font.installed.get()).HasEvery(lettering.caption),
              !lettering.fontLacksACharacter)
        << lettering.what << ": the characters as the font cache keeps them";
  }
}

}  // namespace

// A font cache of the run's own, removed at the end.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  std::string cache = (std::filesystem::temp_directory_path() / "tovrel_label_XXXXXX").string();
  if (::mkdtemp(cache.data()) == nullptr) return 1;
  ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  const int result = platform::gtk::Start(&argc, &argv) ? RUN_ALL_TESTS() : 1;
  std::error_code ignored;
  std::filesystem::remove_all(cache, ignored);
  return result;
}
