// The faces that stand in on Linux for the Windows faces the game names, and the
// family Pango is asked for: which faces are installed is fontconfig's answer.
#include "platform/FontFace.h"

#include <fontconfig/fontconfig.h>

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
namespace {

// Pango shapes with HarfBuzz, which reads only OpenType and TrueType fonts.
bool PangoDrawsWith(FcPattern* font) {
  FcChar8* format = nullptr;
  if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch) return false;
  const char* name = reinterpret_cast<const char*>(format);
  return std::strcmp(name, "TrueType") == 0 || std::strcmp(name, "CFF") == 0;
}

// The first family name of an installed font that Pango draws with and that has a
// family of that name (compared as fontconfig compares families); empty when none
// has. A face like "monospace" is an alias of fontconfig's, no font's family.
std::string InstalledFamily(const std::wstring& face) {
  const std::string name = Utf8(face);
  const std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(),
                                                                         &FcPatternDestroy);
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  const std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> objects(
      FcObjectSetBuild(FC_FAMILY, FC_FONTFORMAT, nullptr), &FcObjectSetDestroy);
  const std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> fonts(
      FcFontList(nullptr, pattern.get(), objects.get()), &FcFontSetDestroy);
  for (int i = 0; fonts != nullptr && i < fonts->nfont; ++i) {
    FcChar8* first = nullptr;
    if (PangoDrawsWith(fonts->fonts[i]) &&
        FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &first) == FcResultMatch) {
      return reinterpret_cast<const char*>(first);
    }
  }
  return {};
}

}  // namespace

// Given a list, Pango resolves it as one pattern, and the font it finds describes
// itself by its own family; measuring that font lays out a sample text in that
// family, a second pattern resolved and sorted against every font on the system.
// Asked for the font's own family, both are one.
std::string PangoFamilies(const std::wstring& face) {
  std::string family;
  const std::wstring chosen =
      fonts::FaceToUse(face, fonts::PlatformStandIns(), [&](const std::wstring& candidate) {
        family = InstalledFamily(candidate);
        return !family.empty();
      });
  if (!chosen.empty()) return family;
  std::string families;
  for (const std::wstring& each : fonts::FacesInOrder(face, fonts::PlatformStandIns())) {
    if (!families.empty()) families += ',';
    families += Utf8(each);
  }
  return families;
}

}  // namespace gtk
}  // namespace platform
