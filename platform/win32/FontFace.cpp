// The faces that stand in on Windows for the Japanese faces the game names, and what
// the system has installed.
#include "platform/win32/FontFace.h"

#include "platform/FontFace.h"

namespace platform {

// Japanese faces that come with Windows itself: an English or German Windows 10 or
// 11 has the Yu faces; MS Gothic and MS Mincho are among its optional fonts.
const fonts::StandInTable& fonts::PlatformStandIns() {
  static const StandInTable table{
      {
          {L"ＭＳ ゴシック", {L"MS Gothic"}},
          {L"ＭＳ Ｐゴシック", {L"MS PGothic"}},
          {L"ＭＳ 明朝", {L"MS Mincho", L"Yu Mincho"}},
          {L"ＭＳ Ｐ明朝", {L"MS PMincho", L"Yu Mincho"}},
      },
      {L"Yu Gothic UI", L"Meiryo UI", L"MS UI Gothic"},
  };
  return table;
}

namespace win32 {
namespace {

int CALLBACK NoteFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;  // one is enough
}

// Whether the font mapper gives this face when it is asked for: the system has a
// font of that name, or maps the name to another through its font substitutes (as a
// Japanese set-up may for the MS faces).
bool Installed(const std::wstring& face) {
  if (face.size() >= LF_FACESIZE) return false;
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  face.copy(wanted.lfFaceName, face.size());
  bool found = false;
  HDC screen = ::GetDC(nullptr);
  ::EnumFontFamiliesExW(screen, &wanted, NoteFace, reinterpret_cast<LPARAM>(&found), 0);
  ::ReleaseDC(nullptr, screen);
  if (found) return true;
  return ::RegGetValueW(HKEY_LOCAL_MACHINE,
                        L"Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes",
                        face.c_str(), RRF_RT_REG_SZ, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

std::wstring MessageFontFace() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (!::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return {};
  return metrics.lfMessageFont.lfFaceName;
}

}  // namespace

FaceChoice ChooseFace(const Font& font) {
  const std::wstring face = fonts::FaceToUse(font.name, fonts::PlatformStandIns(), Installed);
  if (face == font.name) return {face, static_cast<BYTE>(font.charset)};
  return {face.empty() ? MessageFontFace() : face, DEFAULT_CHARSET};
}

}  // namespace win32
}  // namespace platform
