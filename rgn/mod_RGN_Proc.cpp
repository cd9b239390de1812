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
// comma, the mode after it. The handle is read as an exact 64-bit number.
RegionHandle TagHandle(const platform::Form& canvas) {
  return platform::HandleFrom<RegionHandle>(
      platform::ValInteger(platform::TextBefore(canvas.Tag, L',')));
}

double TagMode(const platform::Form& canvas) {
  return platform::Val(platform::TextAfter(canvas.Tag, L','));
}

// Writes "<handle>,<mode>" over the Tag. The Tag is written at every shape drawn, so
// it is written in place: its buffer, once long enough, serves every later shape.
void WriteTag(platform::Form& canvas, std::int64_t handle, double mode) {
  std::wstring& tag = canvas.Tag;
  tag.clear();
  platform::AppendText(tag, handle);
  tag.push_back(L',');
  platform::AppendNumberText(tag, mode);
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

std::int32_t PixelToTwipX(double pixels) {
  return platform::CLng(platform::Screen::TwipsPerPixelX() * pixels);
}
std::int32_t PixelToTwipY(double pixels) {
  return platform::CLng(platform::Screen::TwipsPerPixelY() * pixels);
}
std::int32_t TwipToPixelX(double twips) {
  return platform::IntDiv(twips, platform::Screen::TwipsPerPixelX());
}
std::int32_t TwipToPixelY(double twips) {
  return platform::IntDiv(twips, platform::Screen::TwipsPerPixelY());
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
  WriteTag(canvas, 0, mode);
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
  const RegionHandle previous = TagHandle(canvas);
  const double mode = TagMode(canvas);
  const RegionHandle gathered = AddRGNShape(previous, shape, x, y);
  if (mode == 1 || mode == 2) {
    if (previous == RegionHandle{}) canvas.Cls();
    PaintRGNPicture(shape, canvas, x, y);
  }
  WriteTag(canvas, platform::HandleValue(gathered), mode);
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
  const RegionHandle region = TagHandle(canvas);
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
