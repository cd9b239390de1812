#pragma once
// The label's font as fontconfig resolved it on an earlier start, kept in a small
// file of the program's own ($XDG_CACHE_HOME/tovrel/fonts, else
// ~/.cache/tovrel/fonts), so that a start whose font configuration has not changed
// letters its label without loading fontconfig's configuration, which costs more
// than the rest of the label's start. The file holds what decides fontconfig's
// answer: the environment that steers fontconfig and the locale, and the state of
// every configuration file and folder it read, every font folder, the user's
// configuration and font places whether they exist or not, and each kept font's
// file. Anything that differs, or any doubt about the file (unreadable, malformed,
// writable by somebody else), and the label asks fontconfig again.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gtk/FontFamily.h"

typedef struct _cairo_font_options cairo_font_options_t;

namespace platform::gtk {

// The characters a font has, as ranges of code points, first to last.
class CharacterRanges {
 public:
  using Range = std::pair<std::uint32_t, std::uint32_t>;
  CharacterRanges() = default;
  explicit CharacterRanges(std::vector<Range> ranges) : ranges_(std::move(ranges)) {}
  bool Has(std::uint32_t character) const;
  bool HasEvery(const std::wstring& text) const;
  const std::vector<Range>& Ranges() const { return ranges_; }

 private:
  std::vector<Range> ranges_;  // sorted, apart from each other
};

// The characters of a font that fontconfig lists; none when it lists no set.
CharacterRanges CharactersOf(const FcPattern* font);

// What decides a label's font besides the system: its face, weight and size.
struct LabelFontRequest {
  std::wstring face;
  bool bold = false;
  double pixels = 0;
};

// The label's font as fontconfig answered: the family Pango is asked for, the
// installed font's characters, and the font as rendered for a surface's font
// options (fontconfig's pattern as text, its file and face index, its hinting,
// antialiasing and emboldening; without its characters and languages).
struct KeptLabelFont {
  std::string families;
  CharacterRanges characters;
  std::string options;  // FontOptionsKey of the surface it was rendered for
  std::string rendered;
};

// The kept font of the request, when the file is trusted, well formed and fresh.
std::optional<KeptLabelFont> KeptFont(const LabelFontRequest& request);

// Keeps fontconfig's answer for the request, with fontconfig's state as it loaded
// it (so fontconfig is loaded when this is called); the file's other fonts stay
// where the file was fresh. Nothing is written where the folder is not trusted.
void KeepFont(const LabelFontRequest& request, const KeptLabelFont& font);

// A surface's font options, as text to compare. The label letters in the font
// itself only on surfaces of its own pixels (no scale), so they are all that the
// surface adds to the font's key.
std::string FontOptionsKey(const cairo_font_options_t* options);

// A rendered pattern as the file keeps it, and back; null for text that is not one,
// or names no font file.
std::string RenderedText(const FcPattern* rendered);
FontPattern RenderedFromText(const std::string& text);

// The file's path: $XDG_CACHE_HOME when absolute, else ~/.cache, then tovrel/fonts.
std::string FontCachePath();

}  // namespace platform::gtk
