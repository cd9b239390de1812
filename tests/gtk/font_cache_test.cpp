// The label's font kept between starts: a label finds fontconfig's answer in the
// cache only while nothing that decides that answer has changed, only in a file
// that nobody else could have written, and only in a file as the program writes
// it; in every other case it asks fontconfig, letters its caption the same, and
// writes the cache anew. Runs on a font configuration of its own (the system's
// included, and a configuration folder, a font folder and the user's places of
// its own), set up before fontconfig loads; needs the X display for its forms.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Form.h"
#include "platform/Label.h"
#include "platform/Screen.h"
#include "platform/gtk/FontCache.h"
#include "platform/gtk/Loop.h"
#include "platform/gtk/Surface.h"
#include "tests/gtk/EnvironmentValue.h"

namespace {

namespace fs = std::filesystem;

fs::path g_root;  // the configuration's folder, made in main

fs::path CacheFile() { return g_root / "cache" / "tovrel" / "fonts"; }

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string ReadText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Everything fontconfig reads for this test run, before it first loads.
void MakeFontConfiguration() {
  std::string folder = (fs::temp_directory_path() / "tovrel_fonts_XXXXXX").string();
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  g_root = folder;
  for (const char* name : {"conf.d", "fonts", "home", "config", "data", "cache"}) {
    fs::create_directory(g_root / name);
  }
  WriteText(g_root / "fonts.conf",
            "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
            "  <include>/etc/fonts/fonts.conf</include>\n"
            "  <include ignore_missing=\"yes\">" + (g_root / "conf.d").string() + "</include>\n"
            "  <dir>" + (g_root / "fonts").string() + "</dir>\n</fontconfig>\n");
  ::setenv("FONTCONFIG_FILE", (g_root / "fonts.conf").c_str(), 1);
  ::setenv("HOME", (g_root / "home").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (g_root / "config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (g_root / "data").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (g_root / "cache").c_str(), 1);
}

constexpr int kWidth = 120;
constexpr int kHeight = 30;

double Twips(int pixels) { return pixels * platform::Screen::TwipsPerPixelX(); }

// The strip's own label: its face, size and weight, its greeting.
const platform::gtk::LabelFontRequest kRequest{L"ＭＳ ゴシック", true, 11};

class LabelForm : public platform::Form {
 public:
  LabelForm() : Form(Design()), label(*this, LabelDesign()) {}
  platform::Label label;

 private:
  static platform::FormDesign Design() {
    platform::FormDesign design;
    design.name = design.caption = L"FontCacheTestForm";
    design.clientWidth = Twips(kWidth);
    design.clientHeight = Twips(kHeight);
    return design;
  }
  static platform::LabelDesign LabelDesign() {
    platform::LabelDesign design;
    design.caption = L"Click!";
    design.left = Twips(3);
    design.top = Twips(3);
    design.width = Twips(100);
    design.height = Twips(20);
    design.foreColor = platform::Rgb(0xFF, 0xFF, 0xFF);
    design.font.name = kRequest.face;
    design.font.points = 8.25;
    design.font.bold = kRequest.bold;
    return design;
  }
};

// The label made and painted as the strip makes and paints it; its pixels.
std::vector<unsigned char> LetterLabel() {
  LabelForm form;
  form.Load();
  const platform::gtk::SharedImage frame = platform::gtk::NewImage(kWidth, kHeight);
  platform::gtk::OwnedDc dc;
  dc.PointAt(frame.get());
  form.label.Paint(dc.get());
  form.Unload();
  cairo_surface_flush(frame.get());
  const unsigned char* data = cairo_image_surface_get_data(frame.get());
  return {data, data + cairo_image_surface_get_stride(frame.get()) * kHeight};
}

std::optional<platform::gtk::KeptLabelFont> Kept() { return platform::gtk::KeptFont(kRequest); }

bool SameFont(const platform::gtk::KeptLabelFont& a, const platform::gtk::KeptLabelFont& b) {
  return a.families == b.families && a.options == b.options && a.rendered == b.rendered &&
         a.characters.Ranges() == b.characters.Ranges();
}

class FontCache : public ::testing::Test {
 protected:
  // Fontconfig's answer and its lettering, from a start without a cache.
  static void SetUpTestSuite() {
    fs::remove_all(g_root / "cache" / "tovrel");
    fontconfigPixels_ = LetterLabel();
    fontconfigAnswer_ = Kept();
  }

  void SetUp() override {
    ASSERT_TRUE(fontconfigAnswer_) << "a start without a cache wrote none";
    ASSERT_GT(fontconfigAnswer_->characters.Ranges().size(), 0u);
  }

  // A cache that the label takes as fresh, whose answer is marked as the cache's
  // own: the label lettering from it shows that it was used.
  static void PlantMarkedAnswer() {
    platform::gtk::KeptLabelFont marked = *fontconfigAnswer_;
    marked.families = "the cache's answer";
    platform::gtk::KeepFont(kRequest, marked);
    ASSERT_TRUE(Kept());
    ASSERT_EQ(Kept()->families, "the cache's answer");
  }

  // The label asks fontconfig, letters as it does, and the cache holds its answer.
  static void ExpectFontconfigsAnswer() {
    EXPECT_FALSE(Kept()) << "the cache was taken";
    EXPECT_EQ(LetterLabel(), fontconfigPixels_);
    const std::optional<platform::gtk::KeptLabelFont> rewritten = Kept();
    ASSERT_TRUE(rewritten) << "the cache was not written anew";
    EXPECT_TRUE(SameFont(*rewritten, *fontconfigAnswer_));
  }

  static inline std::vector<unsigned char> fontconfigPixels_;
  static inline std::optional<platform::gtk::KeptLabelFont> fontconfigAnswer_;
};

TEST_F(FontCache, AWarmStartLettersFromTheCacheAsFontconfigDoes) {
  EXPECT_TRUE(fs::exists(CacheFile()));
  struct stat status {};
  ASSERT_EQ(::stat(CacheFile().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u) << "the cache is the user's alone";
  EXPECT_EQ(LetterLabel(), fontconfigPixels_);
  const std::optional<platform::gtk::KeptLabelFont> kept = Kept();
  ASSERT_TRUE(kept);
  EXPECT_TRUE(SameFont(*kept, *fontconfigAnswer_));
  PlantMarkedAnswer();
  EXPECT_EQ(LetterLabel(), fontconfigPixels_) << "the cache's rendered font letters alike";
  EXPECT_EQ(Kept()->families, "the cache's answer") << "a fresh cache was written over";
}

void SetTimes(const fs::path& path, long seconds) {
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}


TEST_F(FontCache, AChangeThatCouldChangeFontconfigsAnswerSendsTheLabelToFontconfig) {
  const struct {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"the configuration file touched", [] { SetTimes(g_root / "fonts.conf", 1000); }},
      {"a file added to a configuration folder",
       [] { WriteText(g_root / "conf.d" / "99-more.conf", "<fontconfig/>\n"); }},
      {"the user's fonts.conf made",
       [] {
         fs::create_directories(g_root / "config" / "fontconfig");
         WriteText(g_root / "config" / "fontconfig" / "fonts.conf", "<fontconfig/>\n");
       }},
      {"the user's font folder made", [] { fs::create_directory(g_root / "data" / "fonts"); }},
      {"a font added to a font folder",
       [] { WriteText(g_root / "fonts" / "another.ttf", "not really a font"); }},
      {"a font folder's time changed", [] { SetTimes(g_root / "fonts", 2000); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PlantMarkedAnswer();
    c.change();
    ExpectFontconfigsAnswer();
  }
}

// A cache home that is not an absolute path would put the cache wherever the game
// was started: it is ignored, as the settings' configuration home is.
TEST_F(FontCache, LivesInTheCacheHomeOrElseInTheHomesCacheFolder) {
  const std::string home = (g_root / "home").string();
  const struct {
    const char* what;
    std::optional<std::string> cacheHome;
    std::string expected;
  } cases[] = {
      {"an absolute XDG_CACHE_HOME", "/somewhere/cache", "/somewhere/cache/tovrel/fonts"},
      {"no XDG_CACHE_HOME", std::nullopt, home + "/.cache/tovrel/fonts"},
      {"an empty XDG_CACHE_HOME", "", home + "/.cache/tovrel/fonts"},
      {"a relative XDG_CACHE_HOME", "cache", home + "/.cache/tovrel/fonts"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const testing_support::EnvironmentValue cacheHome("XDG_CACHE_HOME", c.cacheHome);
    EXPECT_EQ(platform::gtk::FontCachePath(), c.expected);
  }
}

// A place that fontconfig looks for and that cannot be looked at (a link that leads
// to itself): what fontconfig made of it is unknown, whatever it was when the cache
// was written.
TEST_F(FontCache, APlaceThatCannotBeLookedAtIsNeverAsItWas) {
  const fs::path loop = g_root / "home" / ".fonts.conf";
  fs::create_symlink(loop.filename(), loop);
  EXPECT_FALSE(Kept()) << "the cache was taken";
  EXPECT_EQ(LetterLabel(), fontconfigPixels_);
  EXPECT_TRUE(fs::exists(CacheFile()));
  EXPECT_FALSE(Kept()) << "a cache written with the place unknown was taken";
  fs::remove(loop);
  ExpectFontconfigsAnswer();
}

TEST_F(FontCache, AnotherEnvironmentForFontconfigSendsTheLabelToFontconfig) {
  const auto elsewhere = [](const char* name) { return std::getenv(name) + std::string("/else"); };
  const struct {
    const char* name;
    std::string value;
  } cases[] = {
      {"FONTCONFIG_PATH", "/nowhere"},
      {"FONTCONFIG_SYSROOT", "/"},
      {"LANG", "ja_JP.UTF-8"},
      {"LC_ALL", "ja_JP.UTF-8"},
      {"FC_LANG", "ja"},
      // Another configuration, another home: fontconfig would read other files.
      {"FONTCONFIG_FILE", elsewhere("FONTCONFIG_FILE")},
      {"HOME", elsewhere("HOME")},
      {"XDG_CONFIG_HOME", elsewhere("XDG_CONFIG_HOME")},
      {"XDG_DATA_HOME", elsewhere("XDG_DATA_HOME")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlantMarkedAnswer();
    const testing_support::EnvironmentValue changed(c.name, c.value);
    ExpectFontconfigsAnswer();
  }
}

// Each line of the cache passed through an edit.
std::string EditLines(const std::string& text,
                      const std::function<std::string(const std::string&)>& edit) {
  std::string edited;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) edited += edit(line);
  return edited;
}

std::string ReplaceIn(const std::string& text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  return at == std::string::npos ? text : text.substr(0, at) + to + text.substr(at + from.size());
}

bool StartsWith(const std::string& line, const char* start) { return line.rfind(start, 0) == 0; }

// An edit that replaces the first of a text's occurrences.
std::function<std::string(const std::string&)> Replacing(std::string from, std::string to) {
  return [from, to](const std::string& text) { return ReplaceIn(text, from, to); };
}

TEST_F(FontCache, AFileNotAsTheProgramWritesItSendsTheLabelToFontconfig) {
  PlantMarkedAnswer();
  const std::string good = ReadText(CacheFile());
  // The font's file as the cache names it: the rendered pattern's "file=" value.
  const std::size_t file = good.find(":file=") + 6;
  const std::string fontFile = good.substr(file, good.find(':', file) - file);
  ASSERT_FALSE(fontFile.empty());
  const struct {
    const char* what;
    std::function<std::string(const std::string&)> edit;
  } cases[] = {
      {"empty", [](const std::string&) { return std::string(); }},
      {"of another version", Replacing("tovrel-fonts 1", "tovrel-fonts 2")},
      {"cut short", [](const std::string& t) { return t.substr(0, t.size() / 2); }},
      {"without its last newline", [](const std::string& t) { return t.substr(0, t.size() - 1); }},
      {"a line lost",
       [](const std::string& t) {
         bool dropped = false;
         return EditLines(t, [&](const std::string& line) {
           const bool drop = !dropped && StartsWith(line, "stamp ");
           dropped = dropped || drop;
           return drop ? std::string() : line + "\n";
         });
       }},
      {"made by other libraries",
       [](const std::string& t) {
         return EditLines(t, [](const std::string& line) {
           return (StartsWith(line, "made ") ? line + "0" : line) + "\n";
         });
       }},
      {"a line of no kind it writes", Replacing("env HOME", "eng HOME")},
      {"a font line without its characters",
       [](const std::string& t) {
         return EditLines(t, [](const std::string& line) {
           return (StartsWith(line, "font ") ? line.substr(0, line.rfind(' ')) : line) + "\n";
         });
       }},
      {"characters out of order", Replacing(" 20-7e,", " 7e-20,")},
      {"characters that are no number", Replacing(" 20-7e,", " 2x-7e,")},
      {"a broken escape", Replacing("%E3", "%G3")},
      {"no stamps",
       [](const std::string& t) {
         std::string lines = EditLines(t, [](const std::string& line) {
           return StartsWith(line, "stamp ") ? std::string() : line + "\n";
         });
         const std::size_t end = lines.rfind("end ");
         int count = 0;
         for (char c : lines.substr(0, end)) count += c == '\n';
         return lines.substr(0, end) + "end " + std::to_string(count) + "\n";
       }},
      {"the font's file not stamped",
       [fontFile](const std::string& t) {
         return EditLines(t, [&](const std::string& line) {
           return ReplaceIn(line, "stamp " + fontFile + " ", "stamp /elsewhere.ttf ") + "\n";
         });
       }},
      {"the font's file changed since",
       [fontFile](const std::string& t) {
         return EditLines(t, [&](const std::string& line) {
           if (!StartsWith(line, ("stamp " + fontFile + " ").c_str())) return line + "\n";
           return line.substr(0, line.size() - 1) + (line.back() == '0' ? "1" : "0") + "\n";
         });
       }},
      {"the font's file gone",
       [fontFile](const std::string& t) {
         return EditLines(t, [&](const std::string& line) {
           if (!StartsWith(line, ("stamp " + fontFile + " ").c_str())) return line + "\n";
           return "stamp " + fontFile + " absent\n";
         });
       }},
      {"bytes of no text", [](const std::string&) { return std::string("\x7f" "ELF\0\1\2", 7); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string edited = c.edit(good);
    ASSERT_NE(edited, good) << "the edit changed nothing";
    WriteText(CacheFile(), edited);
    ExpectFontconfigsAnswer();
    WriteText(CacheFile(), good);
    ASSERT_TRUE(Kept()) << "the good file is no longer fresh";
  }
}

// A file or folder of the cache that somebody else could have written: never
// trusted, however well formed and fresh.
TEST_F(FontCache, AFileSomebodyElseCouldHaveWrittenIsNotTaken) {
  const fs::path folder = CacheFile().parent_path();
  const fs::path shared = g_root / "shared";
  const struct {
    const char* what;
    std::function<void()> change;
    std::function<void()> undo;
  } cases[] = {
      {"the file writable by everybody", [] { fs::permissions(CacheFile(), fs::perms(0666)); },
       [] { fs::permissions(CacheFile(), fs::perms(0600)); }},
      {"its folder writable by everybody", [folder] { fs::permissions(folder, fs::perms(0777)); },
       [folder] { fs::permissions(folder, fs::perms(0700)); }},
      {"the cache home writable by everybody",
       [folder] { fs::permissions(folder.parent_path(), fs::perms(0777)); },
       [folder] { fs::permissions(folder.parent_path(), fs::perms(0700)); }},
      {"a link to a file in a folder everybody writes",
       [shared] {
         fs::create_directory(shared);
         fs::permissions(shared, fs::perms(0777));
         fs::rename(CacheFile(), shared / "fonts");
         fs::create_symlink(shared / "fonts", CacheFile());
       },
       [shared] {
         fs::remove(CacheFile());
         fs::rename(shared / "fonts", CacheFile());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PlantMarkedAnswer();
    c.change();
    EXPECT_FALSE(Kept()) << "the cache was taken";
    EXPECT_EQ(LetterLabel(), fontconfigPixels_);
    c.undo();
  }
}

// Another user of the machine, made for this test and removed after it.
class FontCacheOfAnotherUser : public FontCache {
 protected:
  void SetUp() override {
    FontCache::SetUp();
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to make a second user with useradd";
    name_ = "tovrel-fonts-" + std::to_string(::getpid());
    ASSERT_EQ(std::system(("useradd --no-create-home --shell /usr/sbin/nologin " + name_).c_str()),
              0);
    FILE* id = ::popen(("id -u " + name_ + "; id -g " + name_).c_str(), "r");
    ASSERT_NE(id, nullptr);
    ASSERT_EQ(std::fscanf(id, "%u %u", &uid_, &gid_), 2);
    ::pclose(id);
  }
  void TearDown() override {
    if (!name_.empty()) (void)!std::system(("userdel " + name_).c_str());
  }
  std::string name_;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
};

TEST_F(FontCacheOfAnotherUser, AFileOrFolderOfAnotherUserIsNotTaken) {
  const fs::path folder = CacheFile().parent_path();
  const struct {
    const char* what;
    fs::path path;
    bool user;  // the other user's; else their group's, which may write
  } cases[] = {
      {"the file the other user's", CacheFile(), true},
      {"the folder the other user's", folder, true},
      {"the file writable by the other user's group", CacheFile(), false},
      {"the folder writable by the other user's group", folder, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PlantMarkedAnswer();
    struct stat before {};
    ASSERT_EQ(::stat(c.path.c_str(), &before), 0);
    if (c.user) {
      ASSERT_EQ(::chown(c.path.c_str(), uid_, static_cast<gid_t>(-1)), 0);
    } else {
      ASSERT_EQ(::chown(c.path.c_str(), static_cast<uid_t>(-1), gid_), 0);
      ASSERT_EQ(::chmod(c.path.c_str(), (before.st_mode & 07777) | S_IWGRP), 0);
    }
    EXPECT_FALSE(Kept()) << "the cache was taken";
    EXPECT_EQ(LetterLabel(), fontconfigPixels_);
    ASSERT_EQ(::chown(c.path.c_str(), before.st_uid, before.st_gid), 0);
    ASSERT_EQ(::chmod(c.path.c_str(), before.st_mode & 07777), 0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  MakeFontConfiguration();
  if (g_root.empty() || !platform::gtk::Start(&argc, &argv)) return 1;
  const int result = RUN_ALL_TESTS();
  std::error_code ignored;
  fs::remove_all(g_root, ignored);
  return result;
}
