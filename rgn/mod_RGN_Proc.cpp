#include "rgn/mod_RGN_Proc.h"

#include <algorithm>
#include <functional>

#include "platform/App.h"
#include "platform/MsgBox.h"
#include "platform/Picture.h"
#include "platform/Screen.h"
#include "platform/Gdi.h"
#include "platform/Profile.h"
#include "platform/Text.h"
#include "platform/User.h"
#include "rgn/frm_RGN_Picture.h"
#include "rgn/mod_RGN_Data.h"
#include "rgn/mod_RGN_Steps.h"

namespace mod_RGN_Proc {

using platform::RegionHandle;
namespace gdi = platform::gdi;
namespace user = platform::user;

namespace {

// The two fields of a canvas's Tag: the gathered region's handle before the first
// comma, the mode after it, each read as the leading number of its text (the
// handle as an exact 64-bit number). The library writes the handle as plain digits
// and the mode in its shortest form, so at every shape after the first the fields
// are read straight from their digits; any other text takes the general reading.
struct CanvasTag {
  RegionHandle handle{};
  double mode = 0;
  // Where the first comma is (npos: none), and whether the text after it is
  // already the mode's shortest text, which a rewrite of the Tag then keeps.
  std::size_t comma = std::wstring::npos;
  bool modeTextKept = false;
};

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Plain digits, with a minus sign before them: the whole field when it is at most
// 18 digits (no overflow), else nothing read.
bool ReadPlainHandle(std::wstring_view field, std::int64_t& value) {
  const bool negative = !field.empty() && field.front() == L'-';
  const std::wstring_view digits = negative ? field.substr(1) : field;
  if (digits.empty() || digits.size() > 18) return false;
  std::int64_t magnitude = 0;
  for (const wchar_t c : digits) {
    if (!IsDigit(c)) return false;
    magnitude = magnitude * 10 + (c - L'0');
  }
  value = negative ? -magnitude : magnitude;
  return true;
}

// A whole mode of at most nine digits without a leading zero, as its shortest text
// is written; else nothing read.
bool ReadShortestWholeMode(std::wstring_view field, double& mode) {
  if (field.empty() || field.size() > 9 || (field.size() > 1 && field.front() == L'0')) {
    return false;
  }
  std::int32_t value = 0;
  for (const wchar_t c : field) {
    if (!IsDigit(c)) return false;
    value = value * 10 + (c - L'0');
  }
  mode = value;
  return true;
}

CanvasTag ReadTag(const platform::Form& canvas) {
  const std::wstring_view tag = canvas.Tag;
  CanvasTag read;
  read.comma = tag.find(L',');
  const std::wstring_view handleField = tag.substr(0, read.comma);
  std::int64_t handle = 0;
  if (!ReadPlainHandle(handleField, handle)) handle = platform::ValInteger(handleField);
  read.handle = platform::HandleFrom<RegionHandle>(handle);
  const std::wstring_view modeField =
      read.comma == std::wstring_view::npos ? std::wstring_view() : tag.substr(read.comma + 1);
  read.modeTextKept = ReadShortestWholeMode(modeField, read.mode);
  if (!read.modeTextKept) read.mode = platform::Val(modeField);
  return read;
}

// Writes "<handle>,<mode>" over the Tag. The Tag is written at every shape drawn, so
// it is written in place: its buffer, once long enough, serves every later shape,
// and a mode text that is already the shortest one stays as it is.
void WriteTag(platform::Form& canvas, const CanvasTag& read, std::int64_t handle) {
  std::wstring& tag = canvas.Tag;
  if (read.modeTextKept) {
    static std::wstring digits;  // its buffer serves every later shape
    digits.clear();
    platform::AppendText(digits, handle);
    tag.replace(0, read.comma, digits);
    return;
  }
  tag.clear();
  platform::AppendText(tag, handle);
  tag.push_back(L',');
  platform::AppendNumberText(tag, read.mode);
}

// Region data of a shape index, or null for an index outside both tables.
struct ShapeData {
  const void* data = nullptr;
  std::uint32_t bytes = 0;
};

template <typename Entry>
ShapeData DataOf(const Entry& entry) {
  return {&entry, entry.rdh.dwSize + entry.rdh.nRgnSize};
}

ShapeData FindShape(double shape) {
  using namespace mod_RGN_Data;
  if (shape >= kExtraShapeBase) {
    const std::int32_t entry = platform::CLng(shape - kExtraShapeBase);
    if (entry >= 0 && entry < kExtraShapeCount) return DataOf(ExtraShapeTable[entry]);
    return {};
  }
  const std::int32_t entry = platform::CLng(shape);
  if (entry >= 0 && entry < kShapeCount) return DataOf(ShapeTable[entry]);
  return {};
}

// The region data could not be read: tell the user and end at once.
[[noreturn]] void FailRegionData() {
  platform::MsgBox(L"It failed in reading of region data.");
  platform::App::End();
}

}  // namespace

// --- Conversions ------------------------------------------------------------------

namespace {

// factor × pixels rounded: a product that is a whole number of twips in range (the
// pixels of a strip, at a whole factor) is the result as it is.
std::int32_t PixelsToTwips(double pixels, double factor) {
  const double twips = factor * pixels;
  if (twips > -2147483648.0 && twips < 2147483648.0) {
    const auto whole = static_cast<std::int32_t>(twips);
    if (whole == twips) return whole;
  }
  return platform::CLng(twips);
}

// twips \ factor: a whole number of twips that is a multiple of a whole factor (a
// place snapped to whole pixels) is divided exactly by multiplying by the factor's
// inverse, which the check of the product proves; any other value is rounded and
// divided as the rule says.
std::int32_t TwipsToPixels(double twips, double factor) {
  static double lastFactor = 0, inverse = 0;  // the factor changes with the screen only
  if (factor != lastFactor) {
    lastFactor = factor;
    inverse = 1.0 / factor;
  }
  // Beyond the 32-bit range the dividend saturates first.
  const bool wholeFactor = factor >= 1 && factor < 65536 && factor == static_cast<int>(factor);
  if (wholeFactor && twips > -2147483648.0 && twips < 2147483648.0) {
    const double quotient = twips * inverse;
    const auto pixels = static_cast<std::int32_t>(quotient + (quotient < 0 ? -0.5 : 0.5));
    if (pixels * factor == twips) return pixels;
  }
  return platform::IntDiv(twips, factor);
}

}  // namespace

std::int32_t PixelToTwipX(double pixels) {
  return PixelsToTwips(pixels, platform::Screen::TwipsPerPixelX());
}
std::int32_t PixelToTwipY(double pixels) {
  return PixelsToTwips(pixels, platform::Screen::TwipsPerPixelY());
}
std::int32_t TwipToPixelX(double twips) {
  return TwipsToPixels(twips, platform::Screen::TwipsPerPixelX());
}
std::int32_t TwipToPixelY(double twips) {
  return TwipsToPixels(twips, platform::Screen::TwipsPerPixelY());
}

// On Windows the caption plus the full-screen client height is the work area's
// height. Wine computes the full-screen height from the whole screen, which would
// put the strip partly below it; the work area's bottom edge then wins.
std::int32_t WorkAreaHeight() {
  const double factor = platform::Screen::TwipsPerPixelY();
  int pixels = user::GetSystemMetrics(user::SystemMetric::CyFullScreen) +
               user::GetSystemMetrics(user::SystemMetric::CyCaption);
  const int workAreaBottom = user::WorkArea().bottom;
  if (pixels > workAreaBottom) pixels = workAreaBottom;
  return platform::CLng(factor * pixels);
}

// A taskbar or dock along the left edge moves the work area's left edge off 0.
std::int32_t WorkAreaLeft() {
  return platform::CLng(platform::Screen::TwipsPerPixelX() * user::WorkArea().left);
}

// --- Internal canvas steps ------------------------------------------------------

RegionHandle CreateRGNShape(double shape, double x, double y) {
  const ShapeData entry = FindShape(shape);
  const RegionHandle region = entry.data ? gdi::ExtCreateRegion(entry.data, entry.bytes)
                                         : RegionHandle{};
  if (region == RegionHandle{}) FailRegionData();
  if (x != 0 || y != 0) gdi::OffsetRgn(region, TwipToPixelX(x), TwipToPixelY(y));
  return region;
}

RegionHandle AddRGNShape(RegionHandle previous, double shape, double x, double y) {
  const RegionHandle added = CreateRGNShape(shape, x, y);
  if (previous != RegionHandle{}) {
    gdi::CombineRgn(added, previous, added, gdi::CombineMode::Or);
    gdi::DeleteObject(previous);
  }
  return added;
}

void PaintRGNPicture(double shape, platform::Form& canvas, double x, double y) {
  const RegionHandle clip = CreateRGNShape(shape, 0, 0);
  gdi::OffsetRgn(clip, TwipToPixelX(x), TwipToPixelY(y));
  gdi::SelectClipRgn(canvas.hdc(), clip);
  const int picture = platform::CLng(shape);
  canvas.PaintPicture(frm_RGN_Picture::Instance().pPicture(picture), x, y);
  gdi::SelectClipRgn(canvas.hdc(), RegionHandle{});
  gdi::DeleteObject(clip);
}

// --- Canvas -------------------------------------------------------------------

void BeginRGNCanvas(platform::Form& canvas, double mode, double width, double height) {
  mod_RGN_Data::EnsureRGNData();
  canvas.Tag.assign(L"0,");
  platform::AppendNumberText(canvas.Tag, mode);
  canvas.SetLeft(0);
  canvas.SetTop(0);
  canvas.SetAutoRedraw(true);
  canvas.SetWidth(width == -1 ? platform::Screen::Width() : width);
  canvas.SetHeight(height == -1 ? WorkAreaHeight() : height);
  canvas.Cls();
}

void DrawRGNShape(double shape, platform::Form& canvas, double& x, double& y,
                  std::optional<double> colour) {
  x = PixelToTwipX(TwipToPixelX(x));
  y = PixelToTwipY(TwipToPixelY(y));
  const CanvasTag tag = ReadTag(canvas);
  const RegionHandle previous = tag.handle;
  const double mode = tag.mode;
  const RegionHandle gathered = AddRGNShape(previous, shape, x, y);
  if (mode == 1 || mode == 2) {
    if (previous == RegionHandle{}) canvas.Cls();
    PaintRGNPicture(shape, canvas, x, y);
  }
  WriteTag(canvas, tag, platform::HandleValue(gathered));
  if (mode == 2) {
    const platform::Color fillColour = colour ? static_cast<platform::Color>(platform::CLng(*colour))
                                              : canvas.BackColor();
    const platform::BrushHandle brush =
        gdi::CreateBrushIndirect({gdi::BrushStyle::Solid, fillColour, 0});
    const platform::BrushHandle previousBrush = gdi::SelectObject(canvas.hdc(), brush);
    const RegionHandle fill = CreateRGNShape(shape, x, y);
    gdi::FillRgn(canvas.hdc(), fill, brush);
    gdi::SelectObject(canvas.hdc(), previousBrush);
    gdi::DeleteObject(brush);
    gdi::DeleteObject(fill);
    canvas.Invalidate();
  }
}

void ApplyRGNCanvas(platform::Form& canvas) {
  const RegionHandle region = ReadTag(canvas).handle;
  if (!user::SetWindowRgn(canvas.hwnd(), region, true) && region != RegionHandle{}) {
    gdi::DeleteObject(region);
  }
  // The mode's text stays as it was found; only the handle before it becomes 0.
  const std::size_t comma = canvas.Tag.find(L',');
  if (comma == std::wstring::npos) {
    canvas.Tag.assign(L"0,");
  } else {
    canvas.Tag.replace(0, comma, L"0");
  }
  platform::App::DoEvents();
}

// --- Settings file ----------------------------------------------------------------

std::wstring SettingsFilePath(const std::wstring& folder, const std::wstring& baseName) {
  std::wstring path = folder;
  if (path.empty() || path.back() != platform::App::kPathSeparator) {
    path += platform::App::kPathSeparator;
  }
  return path + baseName + L".ini";
}

namespace {

constexpr std::uint32_t kIniBufferSize = 511;  // at most 510 characters and the NUL

// A value as the game reads it: up to its first NUL, at most 510 characters, without
// the blanks around it.
std::wstring IniText(const std::wstring& stored) {
  std::wstring value = stored.substr(0, std::min<std::size_t>(stored.find(L'\0'),
                                                              kIniBufferSize - 1));
  const std::size_t first = value.find_first_not_of(L' ');
  if (first == std::wstring::npos) return L"";
  const std::size_t last = value.find_last_not_of(L' ');
  return value.substr(first, last - first + 1);
}

}  // namespace

std::wstring ReadIniFile(const std::wstring& path, const std::wstring& section,
                         const std::wstring& key) {
  std::wstring buffer(kIniBufferSize + 1, L' ');
  platform::profile::ReadProfileValue(section, key, buffer, kIniBufferSize, path);
  return IniText(buffer);
}

bool WriteIniFile(const std::wstring& path, const std::wstring& section,
                  const std::wstring& key, const std::wstring& value) {
  return platform::profile::WriteProfileValue(section, key, value, path);
}

std::wstring SettingsFile() {
  return SettingsFilePath(platform::App::SettingsFolder(), platform::App::SettingsName());
}

std::wstring ReadIniValue(const std::wstring& section, const std::wstring& key) {
  return ReadIniFile(SettingsFile(), section, key);
}

bool WriteIniValue(const std::wstring& section, const std::wstring& key,
                   const std::wstring& value) {
  return WriteIniFile(SettingsFile(), section, key, value);
}

platform::profile::StoreResult WriteIniValueUnlessKept(
    const std::wstring& section, const std::wstring& key, const std::wstring& value,
    const std::function<bool(const std::wstring& stored)>& keeps) {
  return platform::profile::WriteProfileValueUnlessKept(
      section, key, value, SettingsFile(),
      [&keeps](const std::wstring& stored) { return keeps(IniText(stored)); });
}

// --- Keyboard -------------------------------------------------------------------

namespace {
std::int16_t KeyState(int key) { return user::GetAsyncKeyState(key); }

// Queries first, then second (in this order), and tests whether both states share
// a set bit.
bool BothKeys(int first, int second) {
  const std::int16_t firstState = KeyState(first);
  const std::int16_t secondState = KeyState(second);
  return (firstState & secondState) != 0;
}
}  // namespace

bool SpaceKeyDown() {
  const std::int16_t state = KeyState(user::VirtualKey::Space);
  KeyState(user::VirtualKey::Space);  // this answer is not used
  return state != 0;
}

std::int32_t ArrowDirection() {
  using namespace user::VirtualKey;
  std::int32_t direction = 0;
  if (KeyState(Up) != 0) direction = 8;
  if (KeyState(Right) != 0) direction = 6;
  if (KeyState(Down) != 0) direction = 2;
  if (KeyState(Left) != 0) direction = 4;
  // A diagonal needs both states to share a set bit. Each test asks afresh.
  if (BothKeys(Up, Right)) direction = 9;
  if (BothKeys(Up, Left)) direction = 7;
  if (BothKeys(Down, Right)) direction = 3;
  if (BothKeys(Down, Left)) direction = 1;
  // One more round of queries clears every pressed-since bit.
  KeyState(Up);
  KeyState(Right);
  KeyState(Down);
  KeyState(Left);
  return direction;
}

// --- Forms -----------------------------------------------------------------------

void UnloadFormsExcept(const std::wstring& name) {
  for (platform::Form* form : platform::LoadedForms()) {
    if (form->Name() != name) form->Unload();
  }
}

}  // namespace mod_RGN_Proc
