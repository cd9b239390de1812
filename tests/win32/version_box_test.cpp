// The version box as Windows shows it: its window styles, its controls as drawn,
// its caption's close mark, what Windows does to the game window meanwhile, and
// the executable's icon and version resources.
#include <gtest/gtest.h>

#include "platform/win32/Native.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/resource.h"
#include "menu/frm_Version.h"
#include "platform/App.h"
#include "platform/win32/Executable.h"
#include "platform/Label.h"
#include "tests/win32/GameProcess.h"
#include "tests/TestSupport.h"
#include "tests/VersionBoxFixture.h"

using testing_support::VersionBox;

namespace {

constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kBoxBack = RGB(0xF0, 0xF0, 0xF0);

// The box is laid out at the screen's density: twips as that screen's pixels.
int Px(double twips) { return testing_support::DialogScreenPixels(twips); }

// A label's box of twips within the client area in screen pixels; cut at the client
// area's bottom edge, as the label is.
RECT BoxAt(double left, double top, double width, double height) {
  return RECT{Px(left), Px(top), Px(left) + Px(width),
              std::min(Px(top) + Px(height), Px(1125))};
}

HWND BoxWindow() { return platform::win32::ToHwnd(frm_Version::Instance().WindowIfLoaded()); }
HWND OkButton() { return platform::win32::ToHwnd(frm_Version::Instance().Command1.hwnd()); }

// Lets the windows of this thread handle what is pending, for a while.
void Pump(int milliseconds) {
  const DWORD until = ::GetTickCount() + milliseconds;
  do {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    ::Sleep(10);
  } while (static_cast<int>(until - ::GetTickCount()) > 0);
}

// A client-area pixel of a window, as drawn on its surface.
COLORREF ClientPixel(HWND window, int x, int y) {
  HDC dc = ::GetDC(window);
  const COLORREF colour = ::GetPixel(dc, x, y);
  ::ReleaseDC(window, dc);
  return colour;
}

std::vector<COLORREF> ClientBlock(HWND window, const RECT& box) {
  std::vector<COLORREF> pixels;
  for (int y = box.top; y < box.bottom; ++y) {
    for (int x = box.left; x < box.right; ++x) pixels.push_back(ClientPixel(window, x, y));
  }
  return pixels;
}

// What GDI draws for text in font at the top left of a box filled with back: what a
// label with that font shows.
std::vector<COLORREF> TextAsDrawn(const std::wstring& text, const platform::Font& font,
                                  const RECT& box, COLORREF back) {
  const int width = box.right - box.left;
  const int height = box.bottom - box.top;
  HDC screen = ::GetDC(nullptr);
  const int pixelsPerInch = ::GetDeviceCaps(screen, LOGPIXELSY);
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ oldBitmap = ::SelectObject(dc, bitmap);
  HFONT gdiFont = ::CreateFontW(-static_cast<int>(std::lround(font.points * pixelsPerInch / 72.0)),
                                0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                                static_cast<BYTE>(font.charset), OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                                font.name.c_str());
  HGDIOBJ oldFont = ::SelectObject(dc, gdiFont);
  HBRUSH brush = ::CreateSolidBrush(back);
  const RECT all{0, 0, width, height};
  ::FillRect(dc, &all, brush);
  ::DeleteObject(brush);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, RGB(0, 0, 0));
  ::ExtTextOutW(dc, 0, 0, ETO_CLIPPED, &all, text.c_str(), static_cast<UINT>(text.size()),
                nullptr);
  std::vector<COLORREF> pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) pixels.push_back(::GetPixel(dc, x, y));
  }
  ::SelectObject(dc, oldFont);
  ::DeleteObject(gdiFont);
  ::SelectObject(dc, oldBitmap);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  return pixels;
}

// The close button of a window's caption in window coordinates: the pixels above the
// client area that hit-test as the close button.
RECT CloseButtonIn(HWND window) {
  RECT frame{};
  ::GetWindowRect(window, &frame);
  POINT clientTop{0, 0};
  ::ClientToScreen(window, &clientTop);
  RECT button{frame.right, frame.bottom, frame.left, frame.top};
  for (LONG y = frame.top; y < clientTop.y; ++y) {
    for (LONG x = frame.left; x < frame.right; ++x) {
      if (::SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y)) != HTCLOSE) continue;
      button.left = std::min(button.left, x);
      button.top = std::min(button.top, y);
      button.right = std::max(button.right, x + 1);
      button.bottom = std::max(button.bottom, y + 1);
    }
  }
  ::OffsetRect(&button, -frame.left, -frame.top);
  return button;
}

// Which pixels of an area of a window (in window coordinates, row by row) are dark, as
// the window shows them.
std::vector<bool> DarkPixels(HWND window, const RECT& area) {
  std::vector<bool> dark;
  HDC dc = ::GetWindowDC(window);
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      const COLORREF c = ::GetPixel(dc, x, y);
      dark.push_back(GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128);
    }
  }
  ::ReleaseDC(window, dc);
  return dark;
}

// The mark drawn on a caption button as the window shows it: its dark pixels, cut to
// their bounding box. The button's raised edge is left out: its light outer ring, and
// its dark side, which runs as lines right across the area inside that ring.
class ButtonMark {
 public:
  ButtonMark(HWND window, const RECT& button) {
    constexpr int kOuterRing = 2;
    RECT inside = button;
    ::InflateRect(&inside, -kOuterRing, -kOuterRing);
    const int width = inside.right - inside.left;
    const int height = inside.bottom - inside.top;
    if (width <= 0 || height <= 0) return;
    const std::vector<bool> dark = DarkPixels(window, inside);

    std::vector<POINT> ink;
    const auto darkRow = [&](int y) {
      for (int x = 0; x < width; ++x) if (!dark[y * width + x]) return false;
      return true;
    };
    const auto darkColumn = [&](int x) {
      for (int y = 0; y < height; ++y) if (!dark[y * width + x]) return false;
      return true;
    };
    for (int y = 0; y < height; ++y) {
      if (darkRow(y)) continue;
      for (int x = 0; x < width; ++x) {
        if (dark[y * width + x] && !darkColumn(x)) ink.push_back({x, y});
      }
    }
    if (ink.empty()) return;
    const auto [leftmost, rightmost] = std::minmax_element(
        ink.begin(), ink.end(), [](POINT a, POINT b) { return a.x < b.x; });
    const auto [topmost, bottommost] = std::minmax_element(
        ink.begin(), ink.end(), [](POINT a, POINT b) { return a.y < b.y; });
    const POINT origin{leftmost->x, topmost->y};
    width_ = rightmost->x - origin.x + 1;
    height_ = bottommost->y - origin.y + 1;
    ink_.assign(width_ * height_, false);
    for (POINT p : ink) ink_[(p.y - origin.y) * width_ + (p.x - origin.x)] = true;
  }

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Ink(int x, int y) const {
    return x >= 0 && y >= 0 && x < width_ && y < height_ && ink_[y * width_ + x];
  }
  bool InkNear(int x, int y) const { return Ink(x - 1, y) || Ink(x, y) || Ink(x + 1, y); }

  // The share of inked pixels whose mirror image across the mark's middle is inked too.
  double MirrorMatch(bool leftToRight) const {
    int inked = 0, matched = 0;
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        if (!Ink(x, y)) continue;
        ++inked;
        if (leftToRight ? Ink(width_ - 1 - x, y) : Ink(x, height_ - 1 - y)) ++matched;
      }
    }
    return inked == 0 ? 0.0 : static_cast<double>(matched) / inked;
  }

  // Rows of '#' (ink) and '.', for failure messages.
  std::string Picture() const {
    std::string rows;
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) rows += Ink(x, y) ? '#' : '.';
      rows += '\n';
    }
    return rows;
  }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<bool> ink_;
};

// Runs one step on every tick of a thread timer, inside whatever message loop runs:
// the way to act on the box while ShowModal waits for it to close.
class TickScript {
 public:
  explicit TickScript(std::function<void(int tick)> step) : step_(std::move(step)) {
    current_ = this;
    timer_ = ::SetTimer(nullptr, 0, 50, &OnTick);
  }
  ~TickScript() {
    ::KillTimer(nullptr, timer_);
    current_ = nullptr;
  }

 private:
  static void CALLBACK OnTick(HWND, UINT, UINT_PTR, DWORD) {
    if (current_ != nullptr) current_->step_(++current_->tick_);
  }
  static inline TickScript* current_ = nullptr;
  std::function<void(int)> step_;
  UINT_PTR timer_ = 0;
  int tick_ = 0;
};

}  // namespace

TEST_F(VersionBox, IsAFixedTopmostDialogCentredOnTheScreen) {
  frm_Version::Instance().Load();
  HWND box = BoxWindow();
  ASSERT_NE(box, nullptr);

  RECT client{}, window{};
  ::GetClientRect(box, &client);
  ::GetWindowRect(box, &window);
  EXPECT_EQ(client.right, Px(3945));  // 263 at 96 dots per inch
  EXPECT_EQ(client.bottom, Px(1125));  // 75
  const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
  EXPECT_LE(std::abs(window.left + window.right - screenWidth), 1);
  EXPECT_LE(std::abs(window.top + window.bottom - screenHeight), 1);

  const LONG_PTR style = ::GetWindowLongPtrW(box, GWL_STYLE);
  const LONG_PTR exStyle = ::GetWindowLongPtrW(box, GWL_EXSTYLE);
  EXPECT_TRUE(exStyle & WS_EX_TOPMOST) << "made topmost by its load handler";
  EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
  EXPECT_TRUE(style & WS_SYSMENU) << "the caption's close button";
  EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
  EXPECT_FALSE(exStyle & WS_EX_APPWINDOW);
  EXPECT_EQ(::GetWindow(box, GW_OWNER), platform::win32::ToHwnd(platform::App::OwnerWindow()))
      << "owned by the hidden window, so it has no taskbar button";
  EXPECT_FALSE(::IsWindowVisible(box)) << "loading does not show it";

  wchar_t caption[64] = {};
  ::GetWindowTextW(box, caption, 64);
  EXPECT_STREQ(caption, L"バージョン情報");
  const auto bigIcon = ::SendMessageW(box, WM_GETICON, ICON_BIG, 0);
  EXPECT_NE(bigIcon, 0);
  EXPECT_EQ(bigIcon, reinterpret_cast<LRESULT>(
                         ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_TOVREL),
                                      IMAGE_ICON, 32, 32, LR_SHARED)));
}

// The program's manifest asks for version 6 of the common controls, so the OK
// button is theirs and looks like the system's buttons: its window procedure lies
// in the side-by-side assembly of Common-Controls 6 (without the manifest, in
// user32.dll).
TEST_F(VersionBox, OkIsAButtonOfCommonControlsSix) {
  frm_Version::Instance().Load();
  HWND ok = ::GetWindow(BoxWindow(), GW_CHILD);
  ASSERT_NE(ok, nullptr);
  HMODULE owner = nullptr;
  ASSERT_TRUE(::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                       GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                   reinterpret_cast<LPCWSTR>(::GetWindowLongPtrW(ok, GWLP_WNDPROC)),
                                   &owner));
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(owner, path, MAX_PATH);
  std::wstring lower(path);
  std::transform(lower.begin(), lower.end(), lower.begin(), ::towlower);
  EXPECT_NE(lower.find(L"microsoft.windows.common-controls_"), std::wstring::npos) << lower;
  EXPECT_NE(lower.find(L"_6.0."), std::wstring::npos) << lower;
  EXPECT_NE(lower.find(L"\\comctl32.dll"), std::wstring::npos) << lower;
}

TEST_F(VersionBox, OkIsTheOnlyButtonAndTheDefault) {
  frm_Version::Instance().Load();
  HWND box = BoxWindow();
  std::vector<HWND> children;
  for (HWND child = ::GetWindow(box, GW_CHILD); child != nullptr;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    children.push_back(child);
  }
  ASSERT_EQ(children.size(), 1u);
  HWND ok = children[0];
  wchar_t className[32] = {}, text[32] = {};
  ::GetClassNameW(ok, className, 32);
  ::GetWindowTextW(ok, text, 32);
  EXPECT_STREQ(className, L"Button");
  EXPECT_STREQ(text, L"OK");
  EXPECT_EQ(::GetWindowLongPtrW(ok, GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  EXPECT_TRUE(::SendMessageW(ok, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON);

  RECT rect{};
  ::GetWindowRect(ok, &rect);
  ::MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&rect), 2);
  EXPECT_EQ(rect.left, Px(3075));               // 205 at 96 dots per inch
  EXPECT_EQ(rect.top, Px(120));                 // 8
  EXPECT_EQ(rect.right, Px(3075) + Px(795));    // 258
  EXPECT_EQ(rect.bottom, Px(120) + Px(345));    // 31
}

TEST_F(VersionBox, ShowsIconTitleVersionRuleAndCredit) {
  frm_Version& version = frm_Version::Instance();
  version.Show();
  HWND box = BoxWindow();
  Pump(300);

  // The icon in its box of 480 × 480 twips at 180, 240 (32 × 32 pixels at 96 dots
  // per inch): its grey bevel, the teal square inside, the dark edge of the bevel.
  const int iconLeft = Px(180), iconTop = Px(240), iconSize = Px(480);
  const int bevel = 3 * iconSize / 32;
  EXPECT_EQ(ClientPixel(box, iconLeft, iconTop), RGB(0xC0, 0xC0, 0xC0));
  EXPECT_EQ(ClientPixel(box, iconLeft + bevel, iconTop + bevel), RGB(0x00, 0x80, 0x80));
  EXPECT_EQ(ClientPixel(box, iconLeft + iconSize - 1, iconTop + iconSize - 1),
            RGB(0x80, 0x80, 0x80));
  EXPECT_EQ(ClientPixel(box, iconLeft + iconSize, iconTop + iconSize), kBoxBack);

  // The rule across the whole width: white from the row of 870 twips, the window-text
  // colour directly below it by the row of 885 twips, the box's colour above.
  const int right = Px(3945) - 1;
  for (int x : {0, 1, right / 2, right - 1, right}) {
    EXPECT_EQ(ClientPixel(box, x, Px(870) - Px(30)), kBoxBack) << x;
    EXPECT_EQ(ClientPixel(box, x, Px(870)), kWhite) << x;
    int y = Px(870);
    while (y < Px(870) + 8 && ClientPixel(box, x, y) == kWhite) ++y;
    EXPECT_LE(y, Px(885) + 1) << x;
    EXPECT_EQ(ClientPixel(box, x, y), ::GetSysColor(COLOR_WINDOWTEXT)) << x;
  }

  // Each label in its own font at its own place, clipped to the box's client area.
  const struct {
    const wchar_t* text;
    platform::Font font;
    RECT box;  // pixels: the label's box within the client area
  } labels[] = {
      {L"Tovrel", {L"ＭＳ Ｐ明朝", 11.25, true, 128}, BoxAt(720, 240, 2295, 285)},
      {L"Version 1.0.0", {L"Times New Roman", 9.75, true}, BoxAt(1515, 525, 1515, 285)},
      {version.Label1.Caption().c_str(), {}, BoxAt(780, 930, 2775, 225)},
  };
  for (const auto& label : labels) {
    const std::vector<COLORREF> shown = ClientBlock(box, label.box);
    EXPECT_EQ(shown, TextAsDrawn(label.text, label.font, label.box, kBoxBack)) << label.text;
    EXPECT_NE(std::set<COLORREF>(shown.begin(), shown.end()).size(), 1u)
        << "no text drawn: " << label.text;
  }
  EXPECT_FALSE(version.Label1.Caption().empty());
}

// The caption's close button carries the close mark, an X, as Windows draws it: its
// strokes run along both diagonals of the mark and it reads the same mirrored either
// way. Without the Marlett font Wine draws the letter "r" there instead.
TEST_F(VersionBox, CloseButtonShowsTheCloseMark) {
  frm_Version::Instance().Show();
  HWND box = BoxWindow();
  Pump(300);
  testing_support::SaveScreenshot(L"version-box");

  const RECT button = CloseButtonIn(box);
  ASSERT_GT(button.right - button.left, 8) << "no close button in the caption";
  ASSERT_GT(button.bottom - button.top, 8) << "no close button in the caption";
  const ButtonMark mark(box, button);
  SCOPED_TRACE("the mark on the close button:\n" + mark.Picture());
  ASSERT_GE(mark.Width(), 3) << "no mark on the close button";
  ASSERT_GE(mark.Height(), 3) << "no mark on the close button";

  const int right = mark.Width() - 1;
  const int bottom = mark.Height() - 1;
  std::string fallingGaps, risingGaps;  // rows where a diagonal has no ink
  for (int y = 0; y <= bottom; ++y) {
    const int x = (y * right + bottom / 2) / bottom;
    if (!mark.InkNear(x, y)) fallingGaps += " " + std::to_string(y);
    if (!mark.InkNear(right - x, y)) risingGaps += " " + std::to_string(y);
  }
  EXPECT_EQ(fallingGaps, "") << "rows without ink on the falling diagonal";
  EXPECT_EQ(risingGaps, "") << "rows without ink on the rising diagonal";
  // A filled block or a frame passes the diagonals but inks the middle of its edges.
  EXPECT_FALSE(mark.Ink(right / 2, 0)) << "the middle of the top edge is inked";
  EXPECT_FALSE(mark.Ink(0, bottom / 2)) << "the middle of the left edge is inked";
  EXPECT_GE(mark.MirrorMatch(true), 0.9) << "not the same mirrored left to right";
  EXPECT_GE(mark.MirrorMatch(false), 0.9) << "not the same mirrored top to bottom";
}

// While the box is open, Windows keeps the game window disabled and the box
// topmost with the focus on OK; the caption's close button (a system command)
// closes it, and the game window is enabled again.
TEST_F(VersionBox, WhileOpenTheGameWindowIsDisabledAndTheBoxTopmost) {
  HWND game = platform::win32::ToHwnd(game_.hwnd());
  bool checked = false;
  TickScript script([&](int tick) {
    if (tick == 2) {
      HWND box = BoxWindow();
      EXPECT_TRUE(::GetWindowLongPtrW(box, GWL_EXSTYLE) & WS_EX_TOPMOST);
      EXPECT_FALSE(::IsWindowEnabled(game)) << "the game window takes no input meanwhile";
      EXPECT_EQ(::GetFocus(), OkButton());
      ::PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0);
      checked = true;
    } else if (tick == 40) {
      frm_Version::Instance().Unload();  // a box that will not close fails below
    }
  });
  frm_Version::Instance().ShowModal();
  EXPECT_TRUE(checked);
  EXPECT_FALSE(frm_Version::Instance().IsLoaded()) << "closed by the system command";
  EXPECT_TRUE(::IsWindowEnabled(game));
  EXPECT_EQ(::GetForegroundWindow(), game) << "the game window has the input back";
}

// Tovrel.exe carries the icon as its first icon and version 1.0.0.
TEST(ExecutableResources, IconAndVersion) {
  const std::wstring exe = (std::filesystem::path(platform::App::Path()) / L"Tovrel.exe").wstring();
  HMODULE module = ::LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr) << "Tovrel.exe beside the tests";
  std::vector<std::intptr_t> iconGroups;
  ::EnumResourceNamesW(
      module, RT_GROUP_ICON,
      [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found) -> BOOL {
        reinterpret_cast<std::vector<std::intptr_t>*>(found)->push_back(
            reinterpret_cast<std::intptr_t>(name));
        return TRUE;
      },
      reinterpret_cast<LONG_PTR>(&iconGroups));
  ::FreeLibrary(module);
  ASSERT_FALSE(iconGroups.empty());
  EXPECT_EQ(iconGroups.front(), IDI_TOVREL);

  DWORD ignored = 0;
  std::vector<char> info(::GetFileVersionInfoSizeW(exe.c_str(), &ignored));
  ASSERT_FALSE(info.empty());
  ASSERT_TRUE(::GetFileVersionInfoW(exe.c_str(), 0, static_cast<DWORD>(info.size()), info.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);

  const auto text = [&](const wchar_t* key) {
    wchar_t* value = nullptr;
    UINT size = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\041104B0\\") + key;
    if (!::VerQueryValueW(info.data(), path.c_str(), reinterpret_cast<void**>(&value), &size)) {
      return std::wstring();
    }
    return std::wstring(value);
  };
  EXPECT_EQ(text(L"FileVersion"), L"1.0.0");
  EXPECT_EQ(text(L"ProductVersion"), L"1.0.0");
  EXPECT_EQ(text(L"ProductName"), L"Tovrel");
  // The texts are in the language that the block and the translation name.
  EXPECT_EQ(text(L"FileDescription"), L"Tovrel じゃんけんゲーム");
  WORD* translation = nullptr;
  ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
  ASSERT_EQ(length, 4u);
  EXPECT_EQ(translation[0], 0x0411) << "Japanese";
  EXPECT_EQ(translation[1], 1200) << "UTF-16";
}
