#pragma once
// The font a label's caption is drawn in on Linux when the label names a face: the
// family Pango is asked for, and the installed font itself, in which the label
// letters its caption with cairo where that font has every character.
#include <memory>
#include <string>

typedef struct _FcPattern FcPattern;
typedef struct _cairo_font_options cairo_font_options_t;

namespace platform::gtk {

struct FontPatternDeleter {
  void operator()(FcPattern* pattern) const;
};
using FontPattern = std::unique_ptr<FcPattern, FontPatternDeleter>;

struct LabelFont {
  // The family list for Pango: the installed face that fonts::FaceToUse picks,
  // spelled as that font spells its own family, so that the font Pango finds
  // describes itself with the very family it was asked for; when none of the faces
  // is installed, all of them in order, joined with commas, whose generic family
  // at the end always resolves.
  std::string families;
  // The installed face's font of the nearest weight, upright where it has one, as
  // fontconfig lists it (family, style, weight, file, index, characters); null when
  // none of the faces is installed.
  FontPattern installed;
};

LabelFont FindLabelFont(const std::wstring& face, bool bold);

// Only the family list of FindLabelFont.
std::string PangoFamilies(const std::wstring& face);

// The installed font at a size in pixels as fontconfig renders it for Pango: the
// system's settings for it (hinting, antialiasing, a bold made by emboldening where
// the face has no bold of its own) and its file. `options` are the drawing
// surface's font options, which fill in the settings the system leaves open.
FontPattern RenderedFont(const FcPattern* installed, double pixels, bool bold,
                         const cairo_font_options_t* options);

// Whether the font has a glyph for every character of the text.
bool HasEveryCharacter(const FcPattern* font, const std::wstring& text);

}  // namespace platform::gtk
