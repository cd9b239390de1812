#include "tests/TestSupport.h"

#include "platform/win32/PictureNative.h"

#include <atomic>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/App.h"
#include "platform/Script.h"

namespace testing_support {

ScriptedPlatform::ScriptedPlatform() {
  namespace script = platform::script;
  script::SetMessageBoxes([this](const std::wstring& text) { messages.push_back(text); });
  script::SetEnd([this] {
    ++ends;
    throw ProgramEnded{};
  });
  script::SetKeyStates([this](int key) -> std::int16_t {
    keyQueries.push_back(key);
    const auto found = keys.find(key);
    return found == keys.end() ? 0 : found->second;
  });
  script::SetForegroundWindow([this] { return foreground; });
  auto fallback = std::make_shared<std::mt19937>(12345u);
  script::SetRandomSource([this, fallback] {
    if (!randoms.empty()) {
      const double next = randoms.front();
      randoms.pop_front();
      return next;
    }
    return std::uniform_real_distribution<double>(0.0, 1.0)(*fallback);
  });
}

ScriptedPlatform::~ScriptedPlatform() { platform::script::Reset(); }

TempFolder::TempFolder(const std::wstring& nameHint) {
  static std::atomic<int> counter{0};
  std::wstringstream name;
  name << nameHint << L"_" << ::GetCurrentProcessId() << L"_" << counter++;
  path_ = std::filesystem::temp_directory_path() / name.str();
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // Read-only files and folders would otherwise stay behind.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
    ::SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  ::SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
  std::filesystem::remove_all(path_, ignored);
}

std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

PixelSet RegionPixels(platform::RegionHandle handle) {
  HRGN region = platform::win32::ToHrgn(handle);
  PixelSet pixels;
  const DWORD size = ::GetRegionData(region, 0, nullptr);
  if (size == 0) return pixels;
  std::vector<char> buffer(size);
  auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
  ::GetRegionData(region, size, data);
  const auto* rects = reinterpret_cast<const RECT*>(data->Buffer);
  for (DWORD i = 0; i < data->rdh.nCount; ++i) {
    for (int y = rects[i].top; y < rects[i].bottom; ++y) {
      for (int x = rects[i].left; x < rects[i].right; ++x) pixels.insert({x, y});
    }
  }
  return pixels;
}

PixelSet WindowRegionPixels(platform::WindowHandle window) {
  HRGN region = ::CreateRectRgn(0, 0, 0, 0);
  PixelSet pixels;
  if (::GetWindowRgn(platform::win32::ToHwnd(window), region) != ERROR) {
    pixels = RegionPixels(platform::win32::ToHandle<platform::RegionHandle>(region));
  }
  ::DeleteObject(region);
  return pixels;
}

platform::Color PixelAt(platform::DeviceContext dc, int x, int y) {
  return ::GetPixel(platform::win32::ToHdc(dc), x, y);
}

platform::Color PixelAt(const platform::Picture& picture, int x, int y) {
  const platform::Picture::Native* native = picture.GetNative();
  return native != nullptr ? ::GetPixel(native->bitmap.dc(), x, y) : CLR_INVALID;
}

void PumpMessagesFor(std::chrono::milliseconds duration) {
  PumpMessagesUntil([] { return false; }, duration);
}

bool PumpMessagesUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    platform::App::DoEvents();
    ::Sleep(1);
  }
  return true;
}

void PostPress(platform::WindowHandle window, Button button, int x, int y) {
  const struct {
    UINT down, up;
    WPARAM held;
  } messages[] = {{WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON},
                  {WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON},
                  {WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON}};
  const auto& m = messages[static_cast<int>(button)];
  HWND target = reinterpret_cast<HWND>(window);
  ::PostMessageW(target, m.down, m.held, MAKELPARAM(x, y));
  ::PostMessageW(target, m.up, 0, MAKELPARAM(x, y));
}

void PressKey(int virtualKey) {
  INPUT presses[2] = {};
  for (INPUT& press : presses) {
    press.type = INPUT_KEYBOARD;
    press.ki.wVk = static_cast<WORD>(virtualKey);
  }
  presses[1].ki.dwFlags = KEYEVENTF_KEYUP;
  ::SendInput(2, presses, sizeof(INPUT));
}

int LiveGdiObjects(unsigned long objectType) {
  int count = 0;
  for (ULONG_PTR index = 1; index < 0x10000; ++index) {
    if (::GetObjectType(reinterpret_cast<HGDIOBJ>(index)) == objectType) ++count;
  }
  return count;
}

int LiveRegionsAndBrushes() { return LiveGdiObjects(OBJ_REGION) + LiveGdiObjects(OBJ_BRUSH); }

}  // namespace testing_support
