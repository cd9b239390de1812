// The faces that stand in on Linux for the Windows faces the game names, the family
// Pango is asked for and the installed font itself: which faces are installed is
// fontconfig's answer.
#include "platform/FontFace.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/gtk/FontFamily.h"
#include "platform/gtk/Utf8.h"

namespace platform {

// Windows font names that Linux systems rarely have, and the Japanese fonts (IPA,
// Noto CJK) that take their place.
const fonts::StandInTable& fonts::PlatformStandIns() {
  static const StandInTable table{
      {
          {L"ＭＳ ゴシック",
           {L"IPAGothic", L"Noto Sans CJK JP", L"Noto Sans Mono CJK JP", L"monospace"}},
          {L"ＭＳ Ｐゴシック", {L"IPAPGothic", L"Noto Sans CJK JP", L"sans-serif"}},
          {L"ＭＳ 明朝", {L"IPAMincho", L"Noto Serif CJK JP", L"serif"}},
          {L"ＭＳ Ｐ明朝", {L"IPAPMincho", L"Noto Serif CJK JP", L"serif"}},
          {L"Times New Roman",
           {L"Liberation Serif", L"IPAPMincho", L"Noto Serif CJK JP", L"serif"}},
          {L"MS Sans Serif",
           {L"Liberation Sans", L"IPAPGothic", L"Noto Sans CJK JP", L"sans-serif"}},
      },
      {L"IPAPGothic", L"Noto Sans CJK JP", L"sans-serif"},
  };
  return table;
}

namespace gtk {

void FontPatternDeleter::operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }

namespace {

// Pango shapes with HarfBuzz, which reads only OpenType and TrueType fonts.
bool PangoDrawsWith(FcPattern* font) {
  FcChar8* format = nullptr;
  if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch) return false;
  const char* name = reinterpret_cast<const char*>(format);
  return std::strcmp(name, "TrueType") == 0 || std::strcmp(name, "CFF") == 0;
}

int IntegerOf(const FcPattern* font, const char* object) {
  int value = 0;
  FcPatternGetInteger(font, object, 0, &value);
  return value;
}

// How far a font's style is from the weight asked for, upright before slanted, as
// fontconfig ranks a family's styles.
int StyleDistance(const FcPattern* font, bool bold) {
  const int weight = bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;
  const int slanted = IntegerOf(font, FC_SLANT) != FC_SLANT_ROMAN ? 1000 : 0;
  return std::abs(IntegerOf(font, FC_WEIGHT) - weight) + slanted;
}

// The installed font of a family that Pango draws with, of the style nearest to
// the weight; null when no font has a family of that name (compared as fontconfig
// compares families). A face like "monospace" is an alias of fontconfig's, no
// font's family. A variable font is left for its named styles, which it lists too.
FontPattern InstalledFont(const std::wstring& face, bool bold) {
  const std::string name = Utf8(face);
  const std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(),
                                                                         &FcPatternDestroy);
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  const std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> objects(
      FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_STYLE, FC_STYLELANG, FC_FULLNAME,
                       FC_FULLNAMELANG, FC_WEIGHT, FC_SLANT, FC_WIDTH, FC_SPACING, FC_FOUNDRY,
                       FC_FILE, FC_INDEX, FC_FONTFORMAT, FC_OUTLINE, FC_SCALABLE, FC_CHARSET,
                       FC_LANG, FC_FONTVERSION, FC_FONT_FEATURES, FC_POSTSCRIPT_NAME, FC_VARIABLE,
                       nullptr),
      &FcObjectSetDestroy);
  const std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> fonts(
      FcFontList(nullptr, pattern.get(), objects.get()), &FcFontSetDestroy);
  FcPattern* nearest = nullptr;
  for (int i = 0; fonts != nullptr && i < fonts->nfont; ++i) {
    FcPattern* font = fonts->fonts[i];
    FcBool variable = FcFalse;
    FcPatternGetBool(font, FC_VARIABLE, 0, &variable);
    if (PangoDrawsWith(font) && !variable &&
        (nearest == nullptr || StyleDistance(font, bold) < StyleDistance(nearest, bold))) {
      nearest = font;
    }
  }
  if (nearest == nullptr) return nullptr;
  FcPatternReference(nearest);
  return FontPattern(nearest);
}

std::string FirstFamily(const FcPattern* font) {
  FcChar8* first = nullptr;
  if (FcPatternGetString(font, FC_FAMILY, 0, &first) != FcResultMatch) return {};
  return reinterpret_cast<const char*>(first);
}

}  // namespace

// Given a list, Pango resolves it as one pattern, and the font it finds describes
// itself by its own family; measuring that font lays out a sample text in that
// family, a second pattern resolved and sorted against every font on the system.
// Asked for the font's own family, both are one.
LabelFont FindLabelFont(const std::wstring& face, bool bold) {
  LabelFont found;
  const std::wstring chosen =
      fonts::FaceToUse(face, fonts::PlatformStandIns(), [&](const std::wstring& candidate) {
        found.installed = InstalledFont(candidate, bold);
        if (found.installed != nullptr) found.families = FirstFamily(found.installed.get());
        return !found.families.empty();
      });
  if (!chosen.empty()) return found;
  found.installed.reset();
  for (const std::wstring& each : fonts::FacesInOrder(face, fonts::PlatformStandIns())) {
    if (!found.families.empty()) found.families += ',';
    found.families += Utf8(each);
  }
  return found;
}

std::string PangoFamilies(const std::wstring& face) { return FindLabelFont(face, false).families; }

// The steps Pango's font map takes from a font description to the font it renders:
// the system's substitutions for the request, the surface's options where the
// system sets nothing, the defaults, and then the font's own rules (emboldening a
// face without a bold, its hinting) on the request and the font together.
FontPattern RenderedFont(const FcPattern* installed, double pixels, bool bold,
                         const cairo_font_options_t* options) {
  constexpr double kDotsPerInch = 96.0;
  const std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> request(FcPatternCreate(),
                                                                         &FcPatternDestroy);
  const std::string family = FirstFamily(installed);
  FcPatternAddString(request.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(request.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(request.get(), FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddInteger(request.get(), FC_WIDTH, FC_WIDTH_NORMAL);
  FcPatternAddDouble(request.get(), FC_DPI, kDotsPerInch);
  FcPatternAddDouble(request.get(), FC_SIZE, pixels * 72.0 / kDotsPerInch);
  FcPatternAddDouble(request.get(), FC_PIXEL_SIZE, pixels);
  if (!FcConfigSubstitute(nullptr, request.get(), FcMatchPattern)) return nullptr;
  cairo_ft_font_options_substitute(options, request.get());
  FcDefaultSubstitute(request.get());
  return FontPattern(
      FcFontRenderPrepare(nullptr, request.get(), const_cast<FcPattern*>(installed)));
}

bool HasEveryCharacter(const FcPattern* font, const std::wstring& text) {
  FcCharSet* characters = nullptr;
  if (FcPatternGetCharSet(const_cast<FcPattern*>(font), FC_CHARSET, 0, &characters) !=
      FcResultMatch) {
    return false;
  }
  for (const wchar_t character : text) {
    if (!FcCharSetHasChar(characters, static_cast<FcChar32>(character))) return false;
  }
  return true;
}

}  // namespace gtk
}  // namespace platform
