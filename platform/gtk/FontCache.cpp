// The label fonts' cache file: lines of fields apart by single spaces, each field
// with its spaces, controls, non-ASCII bytes and '%' written as %XX:
//   tovrel-fonts 1
//   made FONTCONFIG CAIRO      (the libraries' versions, which render the font)
//   env NAME =VALUE            (or "env NAME !" for a variable that is not set)
//   stamp PATH STATE           (STATE: "absent", or the type, device, inode, size
//                               and modification time of what is there)
//   font FACE BOLD PIXELS OPTIONS FAMILIES FILE RENDERED RANGES
//   end LINES                  (the number of lines before it)
// The file is found and replaced by the settings file's rules: read only where
// nobody but this user and root could have put it there or written to it.
#include "platform/gtk/FontCache.h"

#include <cairo.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <glib.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string_view>

#include "platform/gtk/TrustedFile.h"
#include "platform/gtk/Utf8.h"

namespace platform::gtk {

bool CharacterRanges::Has(std::uint32_t character) const {
  const auto after = std::upper_bound(
      ranges_.begin(), ranges_.end(), character,
      [](std::uint32_t code, const Range& range) { return code < range.first; });
  return after != ranges_.begin() && character <= std::prev(after)->second;
}

bool CharacterRanges::HasEvery(const std::wstring& text) const {
  return std::all_of(text.begin(), text.end(), [&](wchar_t character) {
    return Has(static_cast<std::uint32_t>(character));
  });
}

CharacterRanges CharactersOf(const FcPattern* font) {
  FcCharSet* characters = nullptr;
  if (FcPatternGetCharSet(const_cast<FcPattern*>(font), FC_CHARSET, 0, &characters) !=
      FcResultMatch) {
    return {};
  }
  std::vector<CharacterRanges::Range> ranges;
  FcChar32 map[FC_CHARSET_MAP_SIZE];
  FcChar32 next = 0;
  for (FcChar32 page = FcCharSetFirstPage(characters, map, &next); page != FC_CHARSET_DONE;
       page = FcCharSetNextPage(characters, map, &next)) {
    for (FcChar32 word = 0; word < FC_CHARSET_MAP_SIZE; ++word) {
      for (FcChar32 bit = 0; bit < 32; ++bit) {
        if ((map[word] & (1u << bit)) == 0) continue;
        const std::uint32_t code = page + word * 32 + bit;
        if (!ranges.empty() && ranges.back().second + 1 == code) {
          ranges.back().second = code;
        } else {
          ranges.emplace_back(code, code);
        }
      }
    }
  }
  return CharacterRanges(std::move(ranges));
}

namespace {

constexpr char kHeader[] = "tovrel-fonts 1";
constexpr std::uint64_t kLargestFile = 4 << 20;
constexpr std::size_t kMostFonts = 16;
constexpr char kUnknown[] = "unknown";  // the state of a path that could not be looked at

// The environment that steers where fontconfig looks and what it substitutes: its
// configuration file and folders, the user's configuration and font places, and
// the languages it prefers.
constexpr const char* kSteering[] = {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT",
                                     "XDG_CONFIG_HOME", "XDG_DATA_HOME",   "HOME",
                                     "FC_LANG",         "LC_ALL",          "LC_CTYPE",
                                     "LANG"};

bool NeedsEscape(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte <= 0x20 || byte >= 0x7F || byte == '%';
}

std::string Encoded(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  if (std::none_of(text.begin(), text.end(), NeedsEscape)) return std::string(text);
  std::string encoded;
  encoded.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (NeedsEscape(c)) {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0xF];
    } else {
      encoded += c;
    }
  }
  return encoded;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> Decoded(std::string_view field) {
  if (field.find('%') == std::string_view::npos) return std::string(field);
  std::string text;
  text.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '%') {
      text += field[i];
      continue;
    }
    if (i + 2 >= field.size()) return std::nullopt;
    const int high = HexDigit(field[i + 1]);
    const int low = HexDigit(field[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    text += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return text;
}

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t space = line.find(' ', start);
    fields.push_back(line.substr(start, space - start));
    if (space == std::string_view::npos) return fields;
    start = space + 1;
  }
}

std::string EnvironmentLine(const char* name) {
  const char* value = std::getenv(name);
  return std::string("env ") + name + (value != nullptr ? " =" + Encoded(value) : " !");
}

// What is at a path now, as fontconfig would find it (links followed): "absent",
// or what tells a changed file or folder from the one stamped; kUnknown for a path
// that cannot be looked at, which never counts as unchanged.
std::string StateOf(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    return errno == ENOENT || errno == ENOTDIR ? "absent" : kUnknown;
  }
  char state[160];
  std::snprintf(state, sizeof state, "%o:%llx:%llx:%lld:%lld.%09ld",
                static_cast<unsigned>(status.st_mode & S_IFMT),
                static_cast<unsigned long long>(status.st_dev),
                static_cast<unsigned long long>(status.st_ino),
                static_cast<long long>(status.st_size),
                static_cast<long long>(status.st_mtim.tv_sec), status.st_mtim.tv_nsec);
  return state;
}

std::string PixelsText(double pixels) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", pixels);
  return text;
}

void AppendHex(std::string& text, std::uint32_t number) {
  static const char kDigits[] = "0123456789abcdef";
  char digits[8];
  int count = 0;
  do {
    digits[count++] = kDigits[number & 0xF];
    number >>= 4;
  } while (number != 0);
  while (count > 0) text += digits[--count];
}

std::string RangesText(const CharacterRanges& characters) {
  std::string text;
  text.reserve(characters.Ranges().size() * 10);
  for (const CharacterRanges::Range& each : characters.Ranges()) {
    if (!text.empty()) text += ',';
    AppendHex(text, each.first);
    text += '-';
    AppendHex(text, each.second);
  }
  return text;
}

// A hexadecimal number at the front of the text, taken off it.
std::optional<std::uint32_t> TakeHex(std::string_view& text) {
  std::uint32_t number = 0;
  std::size_t digits = 0;
  for (; digits < text.size() && digits < 7; ++digits) {
    const char c = text[digits];
    const int digit = c >= 'a' && c <= 'f' ? c - 'a' + 10 : HexDigit(c);
    if (digit < 0) break;
    number = number * 16 + static_cast<std::uint32_t>(digit);
  }
  if (digits == 0) return std::nullopt;
  text.remove_prefix(digits);
  return number;
}

bool TakeChar(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

std::optional<CharacterRanges> RangesFromText(std::string_view text) {
  std::vector<CharacterRanges::Range> ranges;
  while (!text.empty()) {
    if (!ranges.empty() && !TakeChar(text, ',')) return std::nullopt;
    const std::optional<std::uint32_t> first = TakeHex(text);
    if (!first || !TakeChar(text, '-')) return std::nullopt;
    const std::optional<std::uint32_t> last = TakeHex(text);
    if (!last || *last < *first || *last > 0x10FFFF) return std::nullopt;
    if (!ranges.empty() && *first <= ranges.back().second + 1) return std::nullopt;
    ranges.emplace_back(*first, *last);
  }
  return CharacterRanges(std::move(ranges));
}

struct Entry {
  std::string face;  // UTF-8
  bool bold = false;
  std::string pixels;
  std::string file;  // the font's file, which is stamped too
  KeptLabelFont font;
};

struct CacheFile {
  std::vector<std::string> environment;  // the lines: the libraries, kSteering's order
  std::vector<std::pair<std::string, std::string>> stamps;
  std::vector<Entry> fonts;
};

std::optional<Entry> EntryFrom(const std::vector<std::string_view>& fields) {
  if (fields.size() != 9) return std::nullopt;
  std::optional<std::string> decoded[8];
  for (std::size_t i = 1; i < fields.size(); ++i) {
    decoded[i - 1] = Decoded(fields[i]);
    if (!decoded[i - 1]) return std::nullopt;
  }
  if (*decoded[1] != "0" && *decoded[1] != "1") return std::nullopt;
  std::optional<CharacterRanges> characters = RangesFromText(*decoded[7]);
  if (!characters || decoded[5]->empty() || decoded[6]->empty()) return std::nullopt;
  Entry entry;
  entry.face = *decoded[0];
  entry.bold = *decoded[1] == "1";
  entry.pixels = *decoded[2];
  entry.font.options = *decoded[3];
  entry.font.families = *decoded[4];
  entry.file = *decoded[5];
  entry.font.rendered = *decoded[6];
  entry.font.characters = std::move(*characters);
  return entry;
}

// The file's lines as they were written, or nothing for any other text.
std::optional<CacheFile> Parse(std::string_view text) {
  CacheFile file;
  std::size_t lines = 0;
  bool ended = false;
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    if (newline == std::string_view::npos || ended) return std::nullopt;
    const std::string_view line = text.substr(0, newline);
    text.remove_prefix(newline + 1);
    const std::vector<std::string_view> fields = Fields(line);
    if (lines == 0) {
      if (line != kHeader) return std::nullopt;
    } else if ((fields[0] == "made" || fields[0] == "env") && file.stamps.empty() &&
               file.fonts.empty()) {
      file.environment.emplace_back(line);
    } else if (fields[0] == "stamp" && fields.size() == 3 && file.fonts.empty()) {
      std::optional<std::string> path = Decoded(fields[1]);
      if (!path || path->empty()) return std::nullopt;
      file.stamps.emplace_back(std::move(*path), std::string(fields[2]));
    } else if (fields[0] == "font") {
      std::optional<Entry> entry = EntryFrom(fields);
      if (!entry) return std::nullopt;
      file.fonts.push_back(std::move(*entry));
    } else if (fields[0] == "end" && fields.size() == 2) {
      if (fields[1] != std::to_string(lines)) return std::nullopt;
      ended = true;
    } else {
      return std::nullopt;
    }
    ++lines;
  }
  if (!ended) return std::nullopt;
  return file;
}

std::vector<std::string> EnvironmentNow() {
  std::vector<std::string> lines{"made " + std::to_string(FcGetVersion()) + " " +
                                 std::to_string(cairo_version())};
  for (const char* name : kSteering) lines.push_back(EnvironmentLine(name));
  return lines;
}

bool IsStamped(const CacheFile& file, const std::string& path) {
  return std::any_of(file.stamps.begin(), file.stamps.end(), [&](const auto& stamp) {
    return stamp.first == path && stamp.second != "absent";
  });
}

// Whether fontconfig would answer as it did when the file was written: the same
// libraries and environment, every stamped path as it was, and every kept font's
// file stamped.
bool IsFresh(const CacheFile& file) {
  if (file.environment != EnvironmentNow() || file.stamps.empty()) return false;
  for (const auto& [path, state] : file.stamps) {
    if (state == kUnknown || StateOf(path) != state) return false;
  }
  return std::all_of(file.fonts.begin(), file.fonts.end(),
                     [&](const Entry& entry) { return IsStamped(file, entry.file); });
}

// A file that only this user or root could have written, in a place where nobody
// else could have put it.
std::optional<std::string> TrustedText(const std::string& path) {
  const std::optional<Location> where = Locate(path, false);
  if (!where || !where->trusted) return std::nullopt;
  std::string bytes;
  struct stat info {};
  if (ReadWholeFile(*where, bytes, info, kLargestFile) != ReadResult::Read) return std::nullopt;
  if (!IsTrustedOwner(info.st_uid) || OthersMayWrite(info)) return std::nullopt;
  return bytes;
}

std::optional<CacheFile> FreshFile() {
  const std::optional<std::string> text = TrustedText(FontCachePath());
  if (!text) return std::nullopt;
  std::optional<CacheFile> file = Parse(*text);
  if (!file || !IsFresh(*file)) return std::nullopt;
  return file;
}

bool SameRequest(const Entry& entry, const LabelFontRequest& request) {
  return entry.face == Utf8(request.face) && entry.bold == request.bold &&
         entry.pixels == PixelsText(request.pixels);
}

void AddAll(std::set<std::string>& paths, FcStrList* list) {
  if (list == nullptr) return;
  while (FcChar8* path = FcStrListNext(list)) paths.insert(reinterpret_cast<const char*>(path));
  FcStrListDone(list);
}

std::string FolderOf(const char* variable, const std::string& home, const char* otherwise) {
  const char* value = std::getenv(variable);
  if (value != nullptr && value[0] != '\0') return value;
  return home + otherwise;
}

// Every path whose change could change fontconfig's answer: what it read (the
// configuration files and folders, the font folders and the folders below them)
// and the user's own places, which it looks for at every start and which need not
// exist.
std::set<std::string> PathsFontconfigRead() {
  std::set<std::string> paths;
  AddAll(paths, FcConfigGetConfigFiles(nullptr));
  AddAll(paths, FcConfigGetConfigDirs(nullptr));
  AddAll(paths, FcConfigGetFontDirs(nullptr));
  const char* homeVariable = std::getenv("HOME");
  const std::string home = homeVariable != nullptr ? homeVariable : "";
  const std::string config = FolderOf("XDG_CONFIG_HOME", home, "/.config");
  const std::string data = FolderOf("XDG_DATA_HOME", home, "/.local/share");
  for (const std::string& place :
       {config + "/fontconfig/fonts.conf", config + "/fontconfig/conf.d", data + "/fonts",
        home + "/.fonts.conf", home + "/.fonts.conf.d", home + "/.fonts"}) {
    paths.insert(place);
  }
  const char* file = std::getenv("FONTCONFIG_FILE");
  if (file != nullptr && file[0] != '\0') paths.insert(file);
  return paths;
}

std::string Text(const CacheFile& file) {
  std::vector<std::string> lines{kHeader};
  lines.insert(lines.end(), file.environment.begin(), file.environment.end());
  for (const auto& [path, state] : file.stamps) {
    lines.push_back("stamp " + Encoded(path) + " " + state);
  }
  for (const Entry& entry : file.fonts) {
    lines.push_back("font " + Encoded(entry.face) + (entry.bold ? " 1 " : " 0 ") +
                    Encoded(entry.pixels) + " " + Encoded(entry.font.options) + " " +
                    Encoded(entry.font.families) + " " + Encoded(entry.file) + " " +
                    Encoded(entry.font.rendered) + " " +
                    Encoded(RangesText(entry.font.characters)));
  }
  lines.push_back("end " + std::to_string(lines.size()));
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Replaced as the settings file is, under its folder's lock, in a folder made
// private to the user where it is missing; a new file of the user's alone.
void Replace(const std::string& path, const std::string& text) {
  const std::optional<Location> where = Locate(path, true);
  if (!where || !where->trusted) return;
  FileDescriptor folder(::openat(where->folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0 || !Lock(folder.get(), LOCK_EX)) return;
  RemoveLeftovers(folder.get(), where->name);
  ReplaceFile(folder.get(), where->name, text, std::nullopt, 0600);
}

std::string FileOf(const std::string& rendered) {
  const FontPattern pattern = RenderedFromText(rendered);
  FcChar8* file = nullptr;
  if (pattern == nullptr || FcPatternGetString(pattern.get(), FC_FILE, 0, &file) != FcResultMatch) {
    return {};
  }
  return reinterpret_cast<const char*>(file);
}

}  // namespace

std::string FontCachePath() {
  const char* cache = g_getenv("XDG_CACHE_HOME");
  const std::string folder = cache != nullptr && cache[0] == '/' ? cache : HomeFolder() + "/.cache";
  return folder + "/tovrel/fonts";
}

std::optional<KeptLabelFont> KeptFont(const LabelFontRequest& request) {
  std::optional<CacheFile> file = FreshFile();
  if (!file) return std::nullopt;
  for (Entry& entry : file->fonts) {
    if (SameRequest(entry, request)) return std::move(entry.font);
  }
  return std::nullopt;
}

void KeepFont(const LabelFontRequest& request, const KeptLabelFont& font) {
  Entry kept;
  kept.face = Utf8(request.face);
  kept.bold = request.bold;
  kept.pixels = PixelsText(request.pixels);
  kept.file = FileOf(font.rendered);
  kept.font = font;
  if (kept.file.empty()) return;
  CacheFile file;
  file.fonts.push_back(std::move(kept));
  if (std::optional<CacheFile> old = FreshFile()) {
    for (Entry& entry : old->fonts) {
      if (!SameRequest(entry, request) && file.fonts.size() < kMostFonts) {
        file.fonts.push_back(std::move(entry));
      }
    }
  }
  file.environment = EnvironmentNow();
  std::set<std::string> paths = PathsFontconfigRead();
  for (const Entry& entry : file.fonts) paths.insert(entry.file);
  for (const std::string& path : paths) file.stamps.emplace_back(path, StateOf(path));
  Replace(FontCachePath(), Text(file));
}

std::string FontOptionsKey(const cairo_font_options_t* options) {
  const char* variations = cairo_font_options_get_variations(
      const_cast<cairo_font_options_t*>(options));
  char key[64];
  std::snprintf(key, sizeof key, "a%d,s%d,h%d,m%d,v", cairo_font_options_get_antialias(options),
                cairo_font_options_get_subpixel_order(options),
                cairo_font_options_get_hint_style(options),
                cairo_font_options_get_hint_metrics(options));
  return key + std::string(variations != nullptr ? variations : "");
}

// The characters and languages are left out: the label keeps its own ranges, and
// cairo reads neither.
std::string RenderedText(const FcPattern* rendered) {
  const FontPattern copy(FcPatternDuplicate(rendered));
  if (copy == nullptr) return {};
  FcPatternDel(copy.get(), FC_CHARSET);
  FcPatternDel(copy.get(), FC_LANG);
  FcChar8* text = FcNameUnparse(copy.get());
  if (text == nullptr) return {};
  std::string unparsed = reinterpret_cast<const char*>(text);
  FcStrFree(text);
  return unparsed;
}

FontPattern RenderedFromText(const std::string& text) {
  FontPattern pattern(FcNameParse(reinterpret_cast<const FcChar8*>(text.c_str())));
  FcChar8* file = nullptr;
  if (pattern == nullptr || FcPatternGetString(pattern.get(), FC_FILE, 0, &file) != FcResultMatch) {
    return nullptr;
  }
  return pattern;
}

}  // namespace platform::gtk
