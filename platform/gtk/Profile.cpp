#include "platform/Profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gtk/FileName.h"

// The file is edited as text in its own units (bytes, or 16-bit units for a UTF-16
// file): only the line that holds the entry is rewritten, every other byte stays as
// it was, so damaged or foreign text elsewhere in the file survives a write.
namespace platform::profile {
namespace {

enum class Encoding { Narrow, Utf8WithMark, Utf16Le, Utf16Be };

// --- Characters -----------------------------------------------------------------

constexpr char32_t kReplacement = 0xFFFD;

bool IsValidCodePoint(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

void AppendUnits(std::string& out, char32_t c) {
  if (!IsValidCodePoint(c)) c = kReplacement;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void AppendUnits(std::u16string& out, char32_t c) {
  if (!IsValidCodePoint(c)) c = kReplacement;
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
}

// A wide text as units of the file, cut at its first NUL as the C interface sees it.
template <typename Unit>
std::basic_string<Unit> Encode(std::wstring_view text) {
  std::basic_string<Unit> out;
  for (wchar_t c : text.substr(0, text.find(L'\0'))) AppendUnits(out, static_cast<char32_t>(c));
  return out;
}

// Lenient UTF-8: a byte that does not start a well-formed sequence reads as U+FFFD,
// so damaged text reads as something and never stops the reader.
std::wstring Decode(std::string_view bytes) {
  std::wstring out;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2
                       : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F
                                                                              : lead & 0x07;
    bool ok = length != 0 && i + length <= bytes.size();
    for (std::size_t k = 1; ok && k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      ok = (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    const char32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (ok && length > 1 && (c < smallest || !IsValidCodePoint(c))) ok = false;
    if (!ok) {
      out += static_cast<wchar_t>(kReplacement);
      ++i;
      continue;
    }
    out += static_cast<wchar_t>(c);
    i += length;
  }
  return out;
}

std::wstring Decode(std::u16string_view units) {
  std::wstring out;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char32_t c = units[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      out += static_cast<wchar_t>(0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      out += static_cast<wchar_t>(kReplacement);
    } else {
      out += static_cast<wchar_t>(c);
    }
  }
  return out;
}

// Blanks as the profile functions trim them: white space, and ^Z (an old DOS end of
// file that still turns up in copied files).
template <typename Unit>
bool IsBlank(Unit c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == 0x1A;
}

template <typename Unit>
bool IsBlankText(std::basic_string_view<Unit> text) {
  return std::all_of(text.begin(), text.end(), [](Unit c) { return IsBlank(c); });
}

template <typename Unit>
std::basic_string_view<Unit> Trim(std::basic_string_view<Unit> text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

template <typename Unit>
Unit FoldAscii(Unit c) {
  return c >= 'a' && c <= 'z' ? static_cast<Unit>(c - 'a' + 'A') : c;
}

// Names match without regard to the case of ASCII letters; other characters match
// exactly, unit by unit.
template <typename Unit>
bool SameName(std::basic_string_view<Unit> a, std::basic_string_view<Unit> b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](Unit x, Unit y) {
           return FoldAscii(x) == FoldAscii(y);
         });
}

// --- Lines ----------------------------------------------------------------------

// One line of the file: [begin, end) with its line break, and its content with the
// blanks around it trimmed. A line ends at "\n"; "\r" counts as a blank, so "\r\n"
// and "\n" files read alike. A NUL ends the content of its line.
template <typename Unit>
struct Line {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::basic_string_view<Unit> content;
  bool hasBreak = false;
};

template <typename Unit>
std::size_t FindBreak(std::basic_string_view<Unit> text, std::size_t from) {
  if constexpr (sizeof(Unit) == 1) {
    const void* hit = std::memchr(text.data() + from, '\n', text.size() - from);
    return hit ? static_cast<std::size_t>(static_cast<const Unit*>(hit) - text.data()) : text.size();
  } else {
    const std::size_t at = text.find(Unit('\n'), from);
    return at == text.npos ? text.size() : at;
  }
}

template <typename Unit>
Line<Unit> LineAt(std::basic_string_view<Unit> text, std::size_t begin) {
  Line<Unit> line;
  line.begin = begin;
  const std::size_t lineBreak = FindBreak(text, begin);
  line.hasBreak = lineBreak < text.size();
  line.end = line.hasBreak ? lineBreak + 1 : text.size();
  std::basic_string_view<Unit> content = text.substr(begin, lineBreak - begin);
  content = content.substr(0, content.find(Unit('\0')));
  line.content = Trim(content);
  return line;
}

// The name of a section line "[name]" (up to the last "]"), or nothing for any other
// line.
template <typename Unit>
std::optional<std::basic_string_view<Unit>> SectionName(std::basic_string_view<Unit> content) {
  if (content.empty() || content.front() != '[') return std::nullopt;
  const std::size_t close = content.rfind(Unit(']'));
  if (close == content.npos) return std::nullopt;
  return content.substr(1, close - 1);
}

// The key of an entry line: the text before the first "=", trimmed; a line without
// "=" is a key without a value.
template <typename Unit>
std::basic_string_view<Unit> KeyName(std::basic_string_view<Unit> content) {
  return Trim(content.substr(0, content.find(Unit('='))));
}

// The value of an entry line: after the first "=", trimmed; empty without one.
template <typename Unit>
std::basic_string_view<Unit> Value(std::basic_string_view<Unit> content) {
  const std::size_t equals = content.find(Unit('='));
  return equals == content.npos ? std::basic_string_view<Unit>{} : Trim(content.substr(equals + 1));
}

// Where an entry is in a text, or where it would go. Only the first section of the
// name counts, and in it the first entry of the key.
template <typename Unit>
struct Place {
  bool sectionFound = false;
  std::optional<Line<Unit>> entry;
  std::size_t insertAt = 0;       // the end of the section's last non-blank line
  bool insertNeedsBreak = false;  // that line is the last one and has no break
};

template <typename Unit>
Place<Unit> Locate(std::basic_string_view<Unit> text, std::basic_string_view<Unit> section,
                   std::basic_string_view<Unit> key) {
  Place<Unit> place;
  for (std::size_t at = 0; at < text.size();) {
    const Line<Unit> line = LineAt(text, at);
    at = line.end;
    const auto name = SectionName(line.content);
    if (name) {
      if (place.sectionFound) break;
      place.sectionFound = !name->empty() && SameName(*name, section);
      if (place.sectionFound) {
        place.insertAt = line.end;
        place.insertNeedsBreak = !line.hasBreak;
      }
      continue;
    }
    if (!place.sectionFound || line.content.empty()) continue;
    if (SameName(KeyName(line.content), key)) {
      place.entry = line;
      break;
    }
    place.insertAt = line.end;
    place.insertNeedsBreak = !line.hasBreak;
  }
  return place;
}

// The break the file already uses, "\r\n" in a file that has none yet.
template <typename Unit>
std::basic_string<Unit> LineBreakOf(std::basic_string_view<Unit> text) {
  const std::size_t lineBreak = FindBreak(text, 0);
  if (lineBreak < text.size() && (lineBreak == 0 || text[lineBreak - 1] != '\r')) {
    return {Unit('\n')};
  }
  return {Unit('\r'), Unit('\n')};
}

template <typename Unit>
std::basic_string<Unit> BreakOf(std::basic_string_view<Unit> text, const Line<Unit>& line) {
  if (!line.hasBreak) return {};
  if (line.end - line.begin >= 2 && text[line.end - 2] == '\r') return {Unit('\r'), Unit('\n')};
  return {Unit('\n')};
}

// The text with key=value in section: the entry's line replaced, or a line added at
// the end of the section, or the section added at the end of the text. Nothing when
// the entry already holds that value.
template <typename Unit>
std::optional<std::basic_string<Unit>> WithEntry(std::basic_string_view<Unit> text,
                                                 std::basic_string_view<Unit> section,
                                                 std::basic_string_view<Unit> key,
                                                 std::basic_string_view<Unit> value) {
  const Place<Unit> place = Locate(text, section, key);
  const std::basic_string<Unit> equals(1, Unit('='));
  std::basic_string<Unit> out;
  out.reserve(text.size() + section.size() + key.size() + value.size() + 8);
  if (place.entry) {
    const Line<Unit>& line = *place.entry;
    if (Value(line.content) == value) return std::nullopt;
    out.append(text.substr(0, line.begin));
    out.append(KeyName(line.content));  // the key keeps its spelling in the file
    out.append(equals).append(value).append(BreakOf(text, line));
    out.append(text.substr(line.end));
    return out;
  }
  const std::basic_string<Unit> lineBreak = LineBreakOf(text);
  if (place.sectionFound) {
    out.append(text.substr(0, place.insertAt));
    if (place.insertNeedsBreak) out.append(lineBreak);
    out.append(key).append(equals).append(value).append(lineBreak);
    out.append(text.substr(place.insertAt));
    return out;
  }
  out.append(text);
  if (!text.empty() && text.back() != '\n') out.append(lineBreak);
  out.append(1, Unit('[')).append(section).append(1, Unit(']')).append(lineBreak);
  out.append(key).append(equals).append(value).append(lineBreak);
  return out;
}

// Windows takes quotes around a value away when it reads it: 'x' and "x" read as x.
template <typename Unit>
std::basic_string_view<Unit> WithoutQuotes(std::basic_string_view<Unit> value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// --- The file -------------------------------------------------------------------

// A file's bytes split into its byte-order mark, its text in its own units, and for a
// UTF-16 file a stray last byte that is kept as it was.
struct Document {
  Encoding encoding = Encoding::Narrow;
  std::string bytes;      // the text of a narrow or UTF-8 file, without the mark
  std::u16string units;   // the text of a UTF-16 file, without the mark
  std::string strayByte;  // an odd last byte of a UTF-16 file
};

bool StartsWith(std::string_view bytes, std::string_view prefix) {
  return bytes.substr(0, prefix.size()) == prefix;
}

Document Parse(std::string bytes) {
  Document document;
  if (StartsWith(bytes, "\xEF\xBB\xBF")) {
    document.encoding = Encoding::Utf8WithMark;
    document.bytes = bytes.substr(3);
    return document;
  }
  const bool little = StartsWith(bytes, "\xFF\xFE");
  if (!little && !StartsWith(bytes, "\xFE\xFF")) {
    document.bytes = std::move(bytes);
    return document;
  }
  document.encoding = little ? Encoding::Utf16Le : Encoding::Utf16Be;
  const std::size_t count = (bytes.size() - 2) / 2;
  document.units.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto first = static_cast<unsigned char>(bytes[2 + 2 * i]);
    const auto second = static_cast<unsigned char>(bytes[3 + 2 * i]);
    document.units[i] = static_cast<char16_t>(little ? first | (second << 8) : (first << 8) | second);
  }
  document.strayByte = bytes.substr(2 + 2 * count);
  return document;
}

std::string Serialize(const Document& document) {
  switch (document.encoding) {
    case Encoding::Narrow:
      return document.bytes;
    case Encoding::Utf8WithMark:
      return "\xEF\xBB\xBF" + document.bytes;
    case Encoding::Utf16Le:
    case Encoding::Utf16Be:
      break;
  }
  const bool little = document.encoding == Encoding::Utf16Le;
  std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
  bytes.reserve(2 + document.units.size() * 2 + 1);
  for (char16_t unit : document.units) {
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>(unit >> 8);
    bytes += little ? low : high;
    bytes += little ? high : low;
  }
  return bytes + document.strayByte;
}

// The path in the file system's encoding (UTF-8, and the bytes of a name that is not
// UTF-8 as they were: gtk::FromFileName); nothing for a path that the file system
// could not name exactly (empty, or with a NUL that would cut it short).
std::optional<std::string> FileSystemPath(const std::wstring& path) {
  if (path.empty() || path.find(L'\0') != std::wstring::npos) return std::nullopt;
  std::string bytes;
  for (wchar_t c : path) {
    if (gtk::IsEscapedByte(c)) {
      bytes += static_cast<char>(c - gtk::kEscapedBytes);
    } else {
      AppendUnits(bytes, static_cast<char32_t>(c));
    }
  }
  if (bytes.back() == '/') return std::nullopt;
  return bytes;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Closes now, so that the caller learns whether the last writes failed.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int fd_;
};

enum class ReadResult { Read, Missing, Failed };

// The whole of a regular file. A link, a folder, a device or a pipe in the file's
// place is not read: the settings never lead the program anywhere else.
ReadResult ReadWholeFile(const std::string& path, std::string& bytes, struct stat& info) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return ReadResult::Failed;
  bytes.clear();
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  char chunk[1 << 16];
  for (;;) {
    const ssize_t got = ::read(file.get(), chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return ReadResult::Failed;
    if (got == 0) return ReadResult::Read;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

// Makes the folder and its parents, each private to the user. An existing folder is
// fine; a file anywhere on the way is a failure.
bool MakeFolders(const std::string& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
  if (errno != ENOENT) return false;
  const std::string parent = FolderOf(folder);
  if (parent != folder && !MakeFolders(parent)) return false;
  if (::mkdir(folder.c_str(), 0700) == 0) return true;
  return errno == EEXIST && ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Replaces the file in one step: the new text goes into a temporary file in the same
// folder, reaches the disk, and is renamed over the old one, so a crash or a full
// disk leaves either the old file or the new one, never half of it.
bool ReplaceFile(const std::string& path, std::string_view bytes,
                 const std::optional<struct stat>& old) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = FolderOf(path);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temporary = (slash == std::string::npos ? "" : path.substr(0, slash + 1)) + "." +
                          name + ".XXXXXX";
  FileDescriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
  if (file.get() < 0) return false;
  const mode_t mode = old ? (old->st_mode & 07777) : 0644;
  bool ok = ::fchmod(file.get(), mode) == 0;
  if (ok && old) {
    // The file keeps its owner where we may give it; where not, the mode still keeps
    // other users out as before.
    [[maybe_unused]] const int owned = ::fchown(file.get(), old->st_uid, old->st_gid);
  }
  ok = ok && WriteAll(file.get(), bytes) && ::fsync(file.get()) == 0;
  ok = file.Close() && ok;
  ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temporary.c_str());
    return false;
  }
  FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() >= 0) ::fsync(directory.get());  // the rename itself reaches the disk
  return true;
}

// Whether this process may change the file in place, as the Windows functions
// would open it: a file without write permission is not replaced behind its back.
bool MayWrite(const std::string& path) {
  FileDescriptor file(::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  return file.get() >= 0;
}

template <typename Unit>
std::optional<std::basic_string<Unit>> EditText(const std::basic_string<Unit>& text,
                                                std::wstring_view section, std::wstring_view key,
                                                std::wstring_view value) {
  const std::basic_string<Unit> sectionUnits = Encode<Unit>(section);
  const std::basic_string<Unit> keyUnits = Encode<Unit>(key);
  const std::basic_string<Unit> valueUnits = Encode<Unit>(value);
  return WithEntry<Unit>(text, Trim<Unit>(sectionUnits), Trim<Unit>(keyUnits),
                         Trim<Unit>(valueUnits));
}

template <typename Unit>
std::wstring FindValue(const std::basic_string<Unit>& text, std::wstring_view section,
                       std::wstring_view key) {
  const std::basic_string<Unit> sectionUnits = Encode<Unit>(section);
  const std::basic_string<Unit> keyUnits = Encode<Unit>(key);
  const Place<Unit> place = Locate<Unit>(text, Trim<Unit>(sectionUnits), Trim<Unit>(keyUnits));
  if (!place.entry) return {};
  return Decode(WithoutQuotes(Value(place.entry->content)));
}

bool HasLineBreak(std::wstring_view text) {
  text = text.substr(0, text.find(L'\0'));
  return text.find_first_of(L"\r\n") != std::wstring_view::npos;
}

bool IsBlankName(std::wstring_view name) {
  name = name.substr(0, name.find(L'\0'));
  return std::all_of(name.begin(), name.end(), [](wchar_t c) { return IsBlank(c); });
}

}  // namespace

namespace {

std::wstring StoredValue(const std::wstring& section, const std::wstring& key,
                         const std::wstring& path) {
  const std::optional<std::string> fileSystemPath = FileSystemPath(path);
  if (!fileSystemPath || IsBlankName(section) || IsBlankName(key)) return {};
  std::string bytes;
  struct stat info {};
  if (ReadWholeFile(*fileSystemPath, bytes, info) != ReadResult::Read) return {};
  const Document document = Parse(std::move(bytes));
  return document.encoding == Encoding::Utf16Le || document.encoding == Encoding::Utf16Be
             ? FindValue(document.units, section, key)
             : FindValue(document.bytes, section, key);
}

bool StoreValue(const std::wstring& section, const std::wstring& key, const std::wstring& value,
                const std::wstring& path) {
  // A line break in a name or value would write lines of its own into the file.
  if (IsBlankName(section) || IsBlankName(key) || HasLineBreak(section) || HasLineBreak(key) ||
      HasLineBreak(value)) {
    return false;
  }
  const std::optional<std::string> fileSystemPath = FileSystemPath(path);
  if (!fileSystemPath) return false;
  std::string bytes;
  struct stat info {};
  std::optional<struct stat> old;
  switch (ReadWholeFile(*fileSystemPath, bytes, info)) {
    case ReadResult::Failed:
      return false;
    case ReadResult::Missing:
      if (!MakeFolders(FolderOf(*fileSystemPath))) return false;
      break;
    case ReadResult::Read:
      if (!MayWrite(*fileSystemPath)) return false;
      old = info;
      break;
  }
  Document document = Parse(std::move(bytes));
  if (document.encoding == Encoding::Utf16Le || document.encoding == Encoding::Utf16Be) {
    std::optional<std::u16string> edited = EditText(document.units, section, key, value);
    if (!edited) return true;
    document.units = std::move(*edited);
  } else {
    std::optional<std::string> edited = EditText(document.bytes, section, key, value);
    if (!edited) return true;
    document.bytes = std::move(*edited);
  }
  return ReplaceFile(*fileSystemPath, Serialize(document), old);
}

}  // namespace

// Both entry points keep whatever goes wrong inside, memory for a huge file
// included, from reaching the game: a read gives empty text, a write false.
void ReadProfileValue(const std::wstring& section, const std::wstring& key,
                      std::wstring& buffer, std::uint32_t bufferSize,
                      const std::wstring& path) {
  if (bufferSize == 0) return;
  try {
    if (buffer.size() < bufferSize) buffer.resize(bufferSize, L' ');
    const std::wstring value = StoredValue(section, key, path);
    const std::size_t count = std::min<std::size_t>(value.size(), bufferSize - 1);
    std::copy_n(value.begin(), count, buffer.begin());
    buffer[count] = L'\0';
  } catch (...) {
    if (!buffer.empty()) buffer[0] = L'\0';
  }
}

bool WriteProfileValue(const std::wstring& section, const std::wstring& key,
                       const std::wstring& value, const std::wstring& path) {
  try {
    return StoreValue(section, key, value, path);
  } catch (...) {
    return false;
  }
}

}  // namespace platform::profile
