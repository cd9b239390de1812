// The test helpers on Windows (run under Wine): GDI regions and surfaces, window
// regions, posted window messages, SendInput, thread timers and file attributes.
#include "tests/TestSupport.h"

#include "platform/App.h"
#include "platform/Handlers.h"
#include "platform/win32/FormNative.h"
#include "platform/win32/PictureNative.h"

#include <atomic>
#include <map>
#include <sstream>

namespace testing_support {

TempFolder::TempFolder(const std::wstring& nameHint) {
  static std::atomic<int> counter{0};
  std::wstringstream name;
  // The process id separates programs running at once, and the counter separates the folders of
  // one program.
  name << nameHint << L"_" << ::GetCurrentProcessId() << L"_" << counter++;
  path_ = std::filesystem::temp_directory_path() / name.str();
  // Process ids come again, so a folder left by an earlier run may have this name; its contents
  // must not leak into the new one.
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
  // With an error code given, a failed removal is not thrown out of the destructor; the folder
  // then stays.
  std::filesystem::remove_all(path_, ignored);
}

std::wstring TempFolder::Text() const { return path_.wstring(); }

void MakeReadOnly(const std::filesystem::path& path) {
  // The other attributes are kept. The value for a missing path has all bits set and must not be
  // written back as attributes.
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    ::SetFileAttributesW(path.c_str(), attributes | FILE_ATTRIBUTE_READONLY);
  }
}

void MakeWritable(const std::filesystem::path& path) {
  // Clears the read-only bit alone; a path that does not exist is left alone, as in MakeReadOnly.
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    ::SetFileAttributesW(path.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
  }
}

// Finds out by trying rather than by reading attributes, so permissions count as well. For a file
// that does not exist yet, the question becomes whether its folder accepts a new file.
bool SystemLetsUsWrite(const std::filesystem::path& file) {
  if (std::filesystem::exists(file)) {
    // OPEN_EXISTING neither creates nor truncates, so the probe leaves the file's contents as they
    // were. A file that someone holds open without sharing writes also gives false.
    HANDLE probe = ::CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(probe);
    return true;
  }
  const std::filesystem::path probePath = file.parent_path() / L"write_probe.tmp";
  // CREATE_NEW fails if the name is taken, so no existing file is overwritten, and the probe file
  // disappears when its handle is closed.
  HANDLE probe = ::CreateFileW(probePath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(probe);
  return true;
}

// The share mode does the work: with 0, other attempts to open the file for reading or writing
// fail; with FILE_SHARE_READ, readers get in but writers do not. This lasts until Release.
HeldOpen::HeldOpen(const std::filesystem::path& file, bool othersMayRead)
    : handle_(reinterpret_cast<std::intptr_t>(
          ::CreateFileW(file.c_str(), GENERIC_READ, othersMayRead ? FILE_SHARE_READ : 0, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))) {}

HeldOpen::~HeldOpen() { Release(); }

void HeldOpen::Release() {
  HANDLE held = reinterpret_cast<HANDLE>(handle_);
  if (held != INVALID_HANDLE_VALUE) ::CloseHandle(held);
  // Marks the handle as closed, so that the destructor after an explicit Release, or a second
  // Release, does not close it again.
  handle_ = reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE);
}

const bool kHeldFilesShutOthersOut = true;

const char kCommaDecimalLocale[] = "German_Germany.1252";

std::string NarrowText(const std::wstring& text) {
  // The conversion call treats a length of 0 as an error, so empty text is answered here.
  if (text.empty()) return {};
  // The first call only measures. As the length is passed explicitly, no terminating null is
  // counted or written. Characters that the active code page lacks are replaced, so the way back
  // through WideText may give other text.
  const int size = ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
  return bytes;
}

std::wstring WideText(const std::string& bytes) {
  if (bytes.empty()) return {};
  // Measured in wide characters, not bytes: in a double-byte code page two bytes can give one
  // character.
  const int size = ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()),
                                         nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(),
                        size);
  return wide;
}

// 932 is the Japanese code page; NarrowText and WideText convert through the same active code page
// that is asked for here.
bool NarrowTextHoldsJapanese() { return ::GetACP() == 932; }

PixelSet RegionPixels(platform::RegionHandle handle) {
  HRGN region = platform::win32::ToHrgn(handle);
  PixelSet pixels;
  // Without a buffer the call returns the size needed, which covers the header and its rectangles;
  // 0 means failure, for instance an invalid handle, and gives an empty set.
  const DWORD size = ::GetRegionData(region, 0, nullptr);
  if (size == 0) return pixels;
  std::vector<char> buffer(size);
  auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
  ::GetRegionData(region, size, data);
  const auto* rects = reinterpret_cast<const RECT*>(data->Buffer);
  // Right and bottom edges are exclusive: a rectangle 0, 0, 2, 1 adds the pixels 0, 0 and 1, 0.
  // The set makes the result independent of how the region is cut into rectangles.
  for (DWORD i = 0; i < data->rdh.nCount; ++i) {
    for (int y = rects[i].top; y < rects[i].bottom; ++y) {
      for (int x = rects[i].left; x < rects[i].right; ++x) pixels.insert({x, y});
    }
  }
  return pixels;
}

bool WindowHasShape(platform::WindowHandle window) {
  // GetWindowRgn copies into a region that must already exist, so an empty one is made for it.
  // ERROR is its answer for a window without a region.
  HRGN probe = ::CreateRectRgn(0, 0, 0, 0);
  const bool shaped = ::GetWindowRgn(platform::win32::ToHwnd(window), probe) != ERROR;
  ::DeleteObject(probe);
  return shaped;
}

// A window without a region and one whose region is empty both give an empty set; WindowHasShape
// tells them apart.
PixelSet WindowRegionPixels(platform::WindowHandle window) {
  HRGN region = ::CreateRectRgn(0, 0, 0, 0);
  PixelSet pixels;
  if (::GetWindowRgn(platform::win32::ToHwnd(window), region) != ERROR) {
    pixels = RegionPixels(platform::win32::ToHandle<platform::RegionHandle>(region));
  }
  ::DeleteObject(region);
  return pixels;
}

// The screen's device context reads what the screen shows, whichever window drew
// it; under Wine it reads the X server's image of the screen. Only the client area
// that lies on the screen is read: the rest stays black.
ShownImage ShownOnScreen(platform::WindowHandle window) {
  ShownImage shown;
  HWND hwnd = platform::win32::ToHwnd(window);
  RECT client{};
  if (!::IsWindowVisible(hwnd) || !::GetClientRect(hwnd, &client) || client.right <= 0 ||
      client.bottom <= 0) {
    // A hidden or empty window gives the image as it was constructed, with nothing read from the
    // screen.
    return shown;
  }
  // The client area's corner in screen coordinates is where the copy starts reading.
  POINT origin{0, 0};
  ::ClientToScreen(hwnd, &origin);
  ::GdiFlush();
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = client.right;
  info.bmiHeader.biHeight = -client.bottom;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC screen = ::GetDC(nullptr);
  HDC copy = ::CreateCompatibleDC(screen);
  // The bitmap owns the memory that bits points to, so the pixels are copied into the result
  // before the bitmap is deleted.
  HBITMAP image = ::CreateDIBSection(copy, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // The earlier bitmap is put back before the clean-up, because a bitmap still selected into a
  // device context cannot be deleted.
  HGDIOBJ previous = ::SelectObject(copy, image);
  ::BitBlt(copy, 0, 0, client.right, client.bottom, screen, origin.x, origin.y, SRCCOPY);
  ::GdiFlush();
  shown.width = client.right;
  shown.height = client.bottom;
  // GDI may batch its drawing, so this memory is read only after the flush above. Rows of 32-bit
  // pixels have no padding, which lets one index run through the whole image.
  const auto* words = static_cast<const std::uint32_t*>(bits);
  shown.pixels.reserve(static_cast<std::size_t>(shown.width) * shown.height);
  for (int i = 0; i < shown.width * shown.height; ++i) {
    const std::uint32_t word = words[i];  // 0x00RRGGBB
    // Swaps red and blue into the order of a COLORREF: the word 0x00102030 becomes 0x00302010,
    // comparable with what GetPixel returns.
    shown.pixels.push_back(RGB((word >> 16) & 0xFF, (word >> 8) & 0xFF, word & 0xFF));
  }
  ::SelectObject(copy, previous);
  ::DeleteObject(image);
  ::DeleteDC(copy);
  ::ReleaseDC(nullptr, screen);
  return shown;
}

platform::Color PixelAt(platform::DeviceContext dc, int x, int y) {
  return ::GetPixel(platform::win32::ToHdc(dc), x, y);
}

platform::Color PixelAt(const platform::Picture& picture, int x, int y) {
  const platform::Picture::Native* native = picture.GetNative();
  // CLR_INVALID is also GetPixel's own answer for a point outside the bitmap, so a picture without
  // native data and a point beyond its edge look the same.
  return native != nullptr ? ::GetPixel(native->bitmap.dc(), x, y) : CLR_INVALID;
}

namespace {
int LiveGdiObjects(DWORD objectType) {
  int count = 0;
  // Tries each number as a handle with an empty upper part; GetObjectType answers 0 where there is
  // no object, which matches none of the types asked for.
  for (ULONG_PTR index = 1; index < 0x10000; ++index) {
    if (::GetObjectType(reinterpret_cast<HGDIOBJ>(index)) == objectType) ++count;
  }
  return count;
}
}  // namespace

void ForgetPlatformCaches() {}

std::size_t PrivateMemoryBytes() {
  std::size_t total = 0;
  MEMORY_BASIC_INFORMATION block{};
  const char* address = nullptr;
  // Walks the address space block by block: a block at 0x10000 of 0x3000 bytes leads on to
  // 0x13000. The walk ends when the query fails past the last address a program can use.
  while (::VirtualQuery(address, &block, sizeof block) == sizeof block) {
    // Reserved but uncommitted ranges, mapped files and program images are left out, so the sum
    // follows the process's own allocations.
    if (block.State == MEM_COMMIT && block.Type == MEM_PRIVATE) total += block.RegionSize;
    const char* next = static_cast<const char*>(block.BaseAddress) + block.RegionSize;
    // An address that does not grow has wrapped round, and the walk would never end.
    if (next <= address) break;
    address = next;
  }
  return total;
}

int LiveRegions() { return LiveGdiObjects(OBJ_REGION); }
int LiveBrushes() { return LiveGdiObjects(OBJ_BRUSH); }

ScreenRect WindowRect(platform::WindowHandle window) {
  RECT rect{};
  ::GetWindowRect(platform::win32::ToHwnd(window), &rect);
  return {rect.left, rect.top, rect.right, rect.bottom};
}

ScreenRect WorkArea() {
  RECT rect{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &rect, 0);
  return {rect.left, rect.top, rect.right, rect.bottom};
}

bool WindowVisible(platform::WindowHandle window) {
  return ::IsWindowVisible(platform::win32::ToHwnd(window)) != FALSE;
}

void GiveInputTo(platform::WindowHandle window) {
  ::SetForegroundWindow(platform::win32::ToHwnd(window));
}

std::wstring WindowTitle(platform::WindowHandle window) {
  wchar_t text[256] = {};
  ::GetWindowTextW(platform::win32::ToHwnd(window), text, 256);
  return text;
}

ScreenRect ClientArea(platform::WindowHandle window) {
  RECT rect{};
  ::GetClientRect(platform::win32::ToHwnd(window), &rect);
  return {0, 0, rect.right, rect.bottom};
}

ScreenRect ScreenArea() {
  return {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
}

int DialogScreenPixels(double twips) {
  HDC screen = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  // An inch has 1440 twips, and the fraction is cut off, not rounded: 3945 twips are 263 pixels at
  // 96 dots per inch, while 885 twips at 120 come to 73.75 and give 73.
  return static_cast<int>(twips * dpi / 1440);
}

std::uint64_t SystemWindowId(platform::WindowHandle window) {
  return static_cast<std::uint64_t>(platform::HandleValue(window));
}

// Thread timers fire in every message loop of the thread, a menu's included.
namespace {
// A timer without a window hands its callback only an id, so this map leads from the id back to
// the object.
std::map<UINT_PTR, LoopTimer*>& LoopTimers() {
  static std::map<UINT_PTR, LoopTimer*> timers;
  return timers;
}
}  // namespace

LoopTimer::LoopTimer(std::chrono::milliseconds interval, std::function<void(int)> step)
    : step_(std::move(step)) {
  // Without a window the system ignores the id passed in and returns a new one. The callback runs
  // only when this thread dispatches messages, so the entry made below is in place before the
  // first tick.
  id_ = ::SetTimer(nullptr, 0, static_cast<UINT>(interval.count()),
                   [](HWND, UINT, UINT_PTR id, DWORD) {
                     // KillTimer does not take back a timer message that is already queued, so a
                     // tick can still arrive after Stop and must find no entry.
                     const auto found = LoopTimers().find(id);
                     // Windows called this: what the step throws waits for the
                     // program's loop to pass it on.
                     if (found == LoopTimers().end()) return;
                     platform::RunHandler([&found] { Fire(found->second); });
                   });
  LoopTimers()[id_] = this;
}

LoopTimer::~LoopTimer() { Stop(); }

void LoopTimer::Stop() {
  // An id of 0 means stopped, which makes a second Stop, or the destructor after one, harmless.
  if (id_ == 0) return;
  ::KillTimer(nullptr, id_);
  LoopTimers().erase(id_);
  id_ = 0;
}

// The first step is given 1. A step may call Stop, since the object's pointer was taken from the
// map before the call, but it must not destroy its own timer while it runs.
void LoopTimer::Fire(LoopTimer* timer) { timer->step_(++timer->tick_); }

// The position is in the window's client area. The messages go straight into its queue, so the
// cursor does not move, the system's key state does not change, and the call returns before the
// press is handled.
void PostPress(platform::WindowHandle window, Button button, int x, int y) {
  const struct {
    UINT down, up;
    WPARAM held;
  } messages[] = {{WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON},
                  {WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON},
                  {WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON}};
  // The button's numeric value picks the row, so the table must keep the order of the Button
  // values.
  const auto& m = messages[static_cast<int>(button)];
  HWND target = platform::win32::ToHwnd(window);
  ::PostMessageW(target, m.down, m.held, MAKELPARAM(x, y));
  ::PostMessageW(target, m.up, 0, MAKELPARAM(x, y));
}

void ClickAt(int screenX, int screenY) {
  ::SetCursorPos(screenX, screenY);
  // The events carry no position and act where the cursor is, so it is moved first. Sent in one
  // call, the press and release cannot be separated by other input.
  INPUT clicks[2] = {};
  clicks[0].type = clicks[1].type = INPUT_MOUSE;
  clicks[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  clicks[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  ::SendInput(2, clicks, sizeof(INPUT));
}

namespace {
// Injected input names no window: it goes wherever the system directs the keyboard at that moment,
// so the window meant to get it needs the input first.
void SendKey(int virtualKey, bool down) {
  INPUT press = {};
  press.type = INPUT_KEYBOARD;
  press.ki.wVk = static_cast<WORD>(virtualKey);
  press.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
  ::SendInput(1, &press, sizeof(INPUT));
}
}  // namespace

void PressKey(int virtualKey) {
  SendKey(virtualKey, true);
  SendKey(virtualKey, false);
}

// The key counts as held until KeyUp is called for it, beyond the end of a test too.
void KeyDown(int virtualKey) { SendKey(virtualKey, true); }
void KeyUp(int virtualKey) { SendKey(virtualKey, false); }

namespace {
// One window is counted at a time; its procedure is replaced by one that counts.
WindowWorkCounter* g_counter = nullptr;
WNDPROC g_countedProcedure = nullptr;

// Stands in front of the window's own procedure, counts, and passes each message on unchanged. It
// uses g_counter unchecked, so it may be installed only while a counter exists.
LRESULT CALLBACK CountWork(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) ++g_counter->counts_.paints;
  // SetWindowRgn repositions the window with a new frame.
  if (message == WM_WINDOWPOSCHANGING &&
      (reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_FRAMECHANGED) != 0) {
    ++g_counter->counts_.shapeChanges;
  }
  // A procedure obtained from SetWindowLongPtr may be a special handle instead of an address, so
  // it is called through CallWindowProcW.
  return ::CallWindowProcW(g_countedProcedure, hwnd, message, wParam, lParam);
}
}  // namespace

WindowWorkCounter::WindowWorkCounter(platform::WindowHandle window) : window_(window) {
  // Set before the procedure is replaced, because CountWork needs it from its first message on. A
  // second counter made while this one lives would take over both globals.
  g_counter = this;
  g_countedProcedure = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(
      platform::win32::ToHwnd(window), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountWork)));
  hook_ = reinterpret_cast<std::intptr_t>(g_countedProcedure);
}

WindowWorkCounter::~WindowWorkCounter() {
  ::SetWindowLongPtrW(platform::win32::ToHwnd(window_), GWLP_WNDPROC, hook_);
  // Cleared only after the old procedure is back, when CountWork no longer receives the window's
  // messages.
  g_counter = nullptr;
}

// A new window region is given, and its messages sent, within the call that gives
// it. Servicing the messages handles every WM_PAINT that is owed; a window with an
// area still to be painted would get one more.
// The program's event servicing takes every message queued when it began.
bool HandleQueuedWork() {
  platform::App::DoEvents();
  return true;
}

WindowWorkCounter::Counts WindowWorkCounter::Settle() {
  HandleQueuedWork();
  // Without a rectangle the call only tells whether an area is waiting to be painted, and FALSE
  // keeps it from erasing the background.
  if (::GetUpdateRect(platform::win32::ToHwnd(window_), nullptr, FALSE)) ++counts_.paints;
  return Take();
}

// Sent, the request is handled before this returns; what its handler threw goes
// on from here, as it would from the program's loop.
void RequestClose(platform::WindowHandle window) {
  ::SendMessageW(platform::win32::ToHwnd(window), WM_CLOSE, 0, 0);
  platform::RethrowKept();
}

bool PopupMenuShown() {
  // "#32768" is the system's window class for menus. The search covers the whole desktop, so
  // another program's open menu counts too.
  HWND menu = ::FindWindowW(L"#32768", nullptr);
  return menu != nullptr && ::IsWindowVisible(menu);
}

void ClosePopupMenu() { ::EndMenu(); }

bool MessageBoxShown() {
  HWND box = ::FindWindowW(L"#32770", nullptr);
  // "#32770" is the class of dialogs in general, in any program; the thread comparison leaves out
  // those of others. Only the first window found is looked at.
  return box != nullptr && ::IsWindowVisible(box) &&
         ::GetWindowThreadProcessId(box, nullptr) == ::GetCurrentThreadId();
}

bool EventLoopsAtRest() {
  using platform::FormEvents;
  // At rest means that no message is being dispatched, no window procedure, menu loop or modal
  // form is still running, and no exception is waiting to be passed on.
  return !FormEvents::mainLoopDispatching && FormEvents::windowProcDepth == 0 &&
         !FormEvents::MenuLoopRunning() && !platform::ModalFormOpen() &&
         !platform::ExceptionKept();
}

std::vector<MenuEntry> MenuEntries(platform::MenuHandle handle) {
  HMENU menu = platform::win32::ToHmenu(handle);
  std::vector<MenuEntry> entries;
  // An invalid menu gives -1, so the loop does not run and the list is empty.
  const int count = ::GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    MenuEntry entry;
    wchar_t text[128] = {};
    ::GetMenuStringW(menu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
    entry.caption = text;
    entry.separator = (::GetMenuState(menu, i, MF_BYPOSITION) & MF_SEPARATOR) != 0;
    HMENU submenu = ::GetSubMenu(menu, i);
    entry.submenu = platform::win32::ToHandle<platform::MenuHandle>(submenu);
    // An item that opens a submenu has no command id of its own, so its entry keeps the default.
    if (submenu == nullptr) entry.commandId = static_cast<int>(::GetMenuItemID(menu, i));
    entries.push_back(entry);
  }
  return entries;
}

}  // namespace testing_support
