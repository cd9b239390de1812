// Labels on a Windows without the Japanese faces the game names, as an English or
// German set-up is before its optional fonts are added: every label must be
// lettered, glyph for glyph, in a face that the system has (the message font where
// the label's own face is missing), not in whatever face the font mapper finds for
// the Japanese character set, which may hold no Latin letters at all.
#include <gtest/gtest.h>

#include "platform/win32/Native.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/Form1.h"
#include "menu/frm_Version.h"
#include "platform/Label.h"
#include "tests/GameFixture.h"

namespace {

constexpr COLORREF kGround = RGB(0x40, 0x60, 0x80);

// The pixels of a bitmap as wide and high as the label's box reaches, over a plain
// ground, after `draw` has drawn into it.
template <typename Draw>
std::vector<COLORREF> Drawn(const platform::LabelBox& box, Draw draw) {
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, box.right, box.bottom);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ oldBitmap = ::SelectObject(dc, bitmap);
  HBRUSH ground = ::CreateSolidBrush(kGround);
  const RECT all{0, 0, box.right, box.bottom};
  ::FillRect(dc, &all, ground);
  ::DeleteObject(ground);
  HGDIOBJ oldFont = ::GetCurrentObject(dc, OBJ_FONT);
  draw(dc);
  std::vector<COLORREF> pixels;
  for (int y = box.top; y < box.bottom; ++y) {
    for (int x = box.left; x < box.right; ++x) pixels.push_back(::GetPixel(dc, x, y));
  }
  ::SelectObject(dc, oldFont);
  ::SelectObject(dc, oldBitmap);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  return pixels;
}

// The label as it paints itself.
std::vector<COLORREF> AsPainted(platform::Label& label) {
  return Drawn(label.BoxOnScreen(), [&](HDC dc) {
    label.Paint(platform::win32::ToHandle<platform::DeviceContext>(dc));
  });
}

// The label's caption in the given face, at the label's size, weight and colour.
std::vector<COLORREF> InFace(const platform::Label& label, const std::wstring& face) {
  const platform::LabelDesign& design = label.Design();
  const platform::LabelBox box = label.BoxOnScreen();
  return Drawn(box, [&](HDC dc) {
    HFONT font = ::CreateFontW(-static_cast<int>(std::lround(design.font.points * 96 / 72.0)),
                               0, 0, 0, design.font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE,
                               FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                               DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.c_str());
    ::SelectObject(dc, font);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, design.foreColor);
    const RECT clip{box.left, box.top, box.right, box.bottom};
    ::ExtTextOutW(dc, box.left, box.top, ETO_CLIPPED, &clip, design.caption.c_str(),
                  static_cast<UINT>(design.caption.size()), nullptr);
    ::SelectObject(dc, ::GetStockObject(SYSTEM_FONT));
    ::DeleteObject(font);
  });
}

// Whether the face, as the font mapper gives it, has a glyph for every character
// of the text, so that the text drawn in it shows letters and not boxes.
bool HasEveryGlyph(const std::wstring& face, const std::wstring& text) {
  HDC screen = ::GetDC(nullptr);
  HFONT font = ::CreateFontW(-15, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, face.c_str());
  HGDIOBJ old = ::SelectObject(screen, font);
  std::vector<WORD> glyphs(text.size());
  const DWORD done = ::GetGlyphIndicesW(screen, text.c_str(), static_cast<int>(text.size()),
                                        glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS);
  ::SelectObject(screen, old);
  ::DeleteObject(font);
  ::ReleaseDC(nullptr, screen);
  return done == text.size() &&
         std::find(glyphs.begin(), glyphs.end(), WORD{0xFFFF}) == glyphs.end();
}

std::size_t Ink(const std::vector<COLORREF>& pixels) {
  std::size_t ink = 0;
  for (COLORREF pixel : pixels) ink += pixel != kGround;
  return ink;
}

int CALLBACK NoteFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

bool Enumerated(const wchar_t* face) {
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  std::wcsncpy(wanted.lfFaceName, face, LF_FACESIZE - 1);
  bool found = false;
  HDC screen = ::GetDC(nullptr);
  ::EnumFontFamiliesExW(screen, &wanted, NoteFace, reinterpret_cast<LPARAM>(&found), 0);
  ::ReleaseDC(nullptr, screen);
  return found;
}

std::wstring MessageFontFace() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  return metrics.lfMessageFont.lfFaceName;
}

class LabelFonts : public testing_support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    for (const wchar_t* face : {L"ＭＳ ゴシック", L"ＭＳ Ｐ明朝", L"MS Gothic", L"MS PMincho",
                                L"Yu Mincho", L"Yu Gothic UI", L"Meiryo UI", L"MS UI Gothic"}) {
      if (Enumerated(face) || ::GetACP() == 932) {
        GTEST_SKIP() << "this system has Japanese faces; ./test.sh runs these tests in an "
                        "English Wine prefix without them";
      }
    }
  }
  void TearDown() override {
    frm_Version::Instance().Unload();
    GameTest::TearDown();
  }
};

}  // namespace

// Every label of the game, each against the face it must be lettered in here: the
// message font where the prefix lacks the label's face; Times New Roman, which the
// prefix has (as Liberation Serif), as on any English Windows.
TEST_F(LabelFonts, FacesThatAreMissingGiveWayToTheMessageFont) {
  Form1& game = StartGame();
  frm_Version& box = frm_Version::Instance();
  box.Load();
  const std::wstring messageFont = MessageFontFace();
  const struct {
    const char* what;
    platform::Label& label;
    const wchar_t* caption;  // null: the label's own
    std::wstring face;
  } cases[] = {
      {"the start label", game.Label1, nullptr, messageFont},
      {"the score", game.Label1, L"001230", messageFont},
      {"the version box's title", box.Label3, nullptr, messageFont},
      {"the version line", box.Label2, nullptr, L"Times New Roman"},
      {"the credit line", box.Label1, nullptr, messageFont},
  };
  for (const auto& c : cases) {
    if (c.caption != nullptr) c.label.SetCaption(c.caption);
    const std::string face(c.face.begin(), c.face.end());
    ASSERT_TRUE(HasEveryGlyph(c.face, c.label.Caption())) << c.what << ": " << face;
    const std::vector<COLORREF> painted = AsPainted(c.label);
    EXPECT_GT(Ink(painted), 20u) << c.what << ": the caption leaves ink";
    EXPECT_TRUE(painted == InFace(c.label, c.face)) << c.what << " is not lettered in " << face;
  }
}
