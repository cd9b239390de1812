// The family a Linux label asks Pango for: the first installed of the face and its
// stand-ins, spelled as its font spells its own family, so that the font Pango
// loads for it describes itself with that very family. Runs on the fonts that the
// test rig installs (IPA, Liberation); needs no display.
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <string>

#include "platform/gtk/FontFamily.h"

namespace {

// A font names its family once in each language it has a name in; fontconfig
// gives the name of the locale's language first.
const struct {
  const char* what;
  const wchar_t* face;
  const char* family;
  const char* japaneseName;
} kFaces[] = {
    {"a Japanese Windows face: its Linux stand-in", L"ＭＳ ゴシック", "IPAGothic", "IPAゴシック"},
    {"its proportional sibling", L"ＭＳ Ｐゴシック", "IPAPGothic", "IPA Pゴシック"},
    {"a serif face", L"ＭＳ 明朝", "IPAMincho", "IPA明朝"},
    {"a Western Windows face", L"MS Sans Serif", "Liberation Sans", "Liberation Sans"},
    {"an installed face named in other letters: the font's own spelling", L"ipa gothic",
     "IPAGothic", "IPAゴシック"},
    {"a face with no stand-ins of its own: those of every face", L"No Such Face", "IPAPGothic",
     "IPA Pゴシック"},
};

TEST(FontFamily, TheFirstInstalledFaceSpelledAsItsFontSpellsIt) {
  for (const auto& c : kFaces) {
    const std::string family = platform::gtk::PangoFamilies(c.face);
    EXPECT_TRUE(family == c.family || family == c.japaneseName) << c.what << ": " << family;
  }
}

// A font that describes itself with another family than it was asked for has
// Pango resolve that other family too when it measures the font.
TEST(FontFamily, TheFontPangoLoadsDescribesItselfWithTheFamilyAskedFor) {
  PangoFontMap* fontMap = pango_cairo_font_map_get_default();
  PangoContext* context = pango_font_map_create_context(fontMap);
  for (const auto& c : kFaces) {
    const std::string family = platform::gtk::PangoFamilies(c.face);
    PangoFontDescription* asked = pango_font_description_new();
    pango_font_description_set_family(asked, family.c_str());
    pango_font_description_set_absolute_size(asked, 11 * PANGO_SCALE);
    pango_font_description_set_weight(asked, PANGO_WEIGHT_BOLD);
    PangoFont* font = pango_font_map_load_font(fontMap, context, asked);
    ASSERT_NE(font, nullptr) << c.what;
    PangoFontDescription* described = pango_font_describe(font);
    EXPECT_STREQ(pango_font_description_get_family(described), family.c_str()) << c.what;
    pango_font_description_free(described);
    g_object_unref(font);
    pango_font_description_free(asked);
  }
  g_object_unref(context);
}

}  // namespace
