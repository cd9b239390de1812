// The test helpers on Linux: the GTK platform's region, brush and device-context
// tables, the X window's bounding shape (XShape), GDK events queued for the real
// windows, keys through the X server's XTest extension, GLib timeouts and POSIX
// file modes.
#include "tests/TestSupport.h"
#include "tests/gtk/RegionPixels.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <malloc.h>

#include <atomic>
#include <sstream>

#include "platform/App.h"
#include "platform/Form.h"
#include "platform/gtk/HandleTables.h"
#include "platform/gtk/Handlers.h"
#include "platform/gtk/Monitor.h"
#include "platform/gtk/Native.h"
#include "platform/gtk/PictureNative.h"
#include "platform/gtk/PopupMenu.h"
#include "platform/gtk/Surface.h"
#include "platform/gtk/Utf8.h"

// Last: X11 defines macros (None, Bool) that the headers above use as names.
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>

namespace testing_support {
namespace {

GtkWidget* Widget(platform::WindowHandle window) { return platform::gtk::ToWidget(window); }

Display* XDisplay() { return gdk_x11_display_get_xdisplay(gdk_display_get_default()); }

::Window XWindowOf(platform::WindowHandle window) {
  GtkWidget* widget = Widget(window);
  GdkWindow* gdkWindow = widget != nullptr ? gtk_widget_get_window(widget) : nullptr;
  return gdkWindow != nullptr ? gdk_x11_window_get_xid(gdkWindow) : 0;
}

// A pixel of an RGB24 image surface (0x00RRGGBB in memory words) as 0x00BBGGRR;
// outside the surface, or without one, CLR_INVALID as GDI answers.
platform::Color SurfacePixel(cairo_surface_t* surface, int x, int y) {
  constexpr platform::Color kInvalid = 0xFFFFFFFFu;
  if (surface == nullptr || x < 0 || y < 0 || x >= cairo_image_surface_get_width(surface) ||
      y >= cairo_image_surface_get_height(surface)) {
    return kInvalid;
  }
  cairo_surface_flush(surface);
  const unsigned char* row =
      cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
  const std::uint32_t word = reinterpret_cast<const std::uint32_t*>(row)[x];
  return platform::Rgb((word >> 16) & 0xFF, (word >> 8) & 0xFF, word & 0xFF);
}

void ChangeMode(const std::filesystem::path& path, mode_t add, mode_t remove) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return;
  ::chmod(path.c_str(), (info.st_mode | add) & ~remove & 07777);
}

}  // namespace

TempFolder::TempFolder(const std::wstring& nameHint) {
  static std::atomic<int> counter{0};
  std::wstringstream name;
  name << nameHint << L"_" << ::getpid() << L"_" << counter++;
  // File names are UTF-8 bytes, whatever the C library's locale says.
  path_ = std::filesystem::temp_directory_path() / platform::gtk::Utf8(name.str());
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // Folders without write or search permission would otherwise stay behind.
  MakeWritable(path_);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
    MakeWritable(entry.path());
  }
  std::filesystem::remove_all(path_, ignored);
}

std::wstring TempFolder::Text() const { return platform::gtk::FromUtf8(path_.c_str()); }

void MakeReadOnly(const std::filesystem::path& path) {
  ChangeMode(path, 0, S_IWUSR | S_IWGRP | S_IWOTH);
}

void MakeWritable(const std::filesystem::path& path) {
  const bool folder = std::filesystem::is_directory(path);
  ChangeMode(path, S_IRUSR | S_IWUSR | (folder ? S_IXUSR : 0), 0);
}

bool SystemLetsUsWrite(const std::filesystem::path& file) {
  if (std::filesystem::exists(file)) {
    const int probe = ::open(file.c_str(), O_WRONLY);
    if (probe < 0) return false;
    ::close(probe);
    return true;
  }
  const std::filesystem::path probePath = file.parent_path() / "write_probe.tmp";
  const int probe = ::open(probePath.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (probe < 0) return false;
  ::close(probe);
  ::unlink(probePath.c_str());
  return true;
}

// Linux has no share modes: the file is held open, and that is all.
HeldOpen::HeldOpen(const std::filesystem::path& file, bool)
    : handle_(::open(file.c_str(), O_RDONLY)) {}

HeldOpen::~HeldOpen() { Release(); }

void HeldOpen::Release() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
  handle_ = -1;
}

const bool kHeldFilesShutOthersOut = false;

const char kCommaDecimalLocale[] = "de_DE.UTF-8";

std::string NarrowText(const std::wstring& text) { return platform::gtk::Utf8(text); }

// NUL bytes stay NUL characters; every other byte that starts no well-formed UTF-8
// sequence reads as U+FFFD.
std::wstring WideText(const std::string& bytes) {
  std::wstring wide;
  std::size_t start = 0;
  while (start <= bytes.size()) {
    std::size_t end = bytes.find('\0', start);
    if (end == std::string::npos) end = bytes.size();
    gchar* valid = g_utf8_make_valid(bytes.data() + start, static_cast<gssize>(end - start));
    wide += platform::gtk::FromUtf8(valid);
    g_free(valid);
    if (end == bytes.size()) break;
    wide += L'\0';
    start = end + 1;
  }
  return wide;
}

bool NarrowTextHoldsJapanese() { return true; }

PixelSet PixelsOf(const pixman_region32_t* region) {
  PixelSet pixels;
  if (region == nullptr) return pixels;
  for (const pixman_box32_t& box : platform::gtk::Boxes(*region)) {
    for (int y = box.y1; y < box.y2; ++y) {
      for (int x = box.x1; x < box.x2; ++x) pixels.insert({x, y});
    }
  }
  return pixels;
}

PixelSet PixelsOf(const platform::gtk::Region* region) {
  return PixelsOf(region != nullptr ? &region->pixels : nullptr);
}

PixelSet RegionPixels(platform::RegionHandle region) {
  return PixelsOf(platform::gtk::FindRegion(region));
}

bool WindowHasShape(platform::WindowHandle window) {
  const ::Window xWindow = XWindowOf(window);
  if (xWindow == 0) return false;
  Bool boundingShaped = False, clipShaped = False;
  int x, y, clipX, clipY;
  unsigned width, height, clipWidth, clipHeight;
  XShapeQueryExtents(XDisplay(), xWindow, &boundingShaped, &x, &y, &width, &height, &clipShaped,
                     &clipX, &clipY, &clipWidth, &clipHeight);
  return boundingShaped != False;
}

PixelSet WindowRegionPixels(platform::WindowHandle window) {
  PixelSet pixels;
  if (!WindowHasShape(window)) return pixels;
  int count = 0, ordering = 0;
  XRectangle* rects =
      XShapeGetRectangles(XDisplay(), XWindowOf(window), ShapeBounding, &count, &ordering);
  for (int i = 0; i < count; ++i) {
    for (int y = rects[i].y; y < rects[i].y + rects[i].height; ++y) {
      for (int x = rects[i].x; x < rects[i].x + rects[i].width; ++x) pixels.insert({x, y});
    }
  }
  if (rects != nullptr) XFree(rects);
  return pixels;
}

// The X server keeps what an unobscured window shows (there is no compositor on
// the test display), so the window's image holds its pixels.
ShownImage ShownOnScreen(platform::WindowHandle window) {
  ShownImage shown;
  const ::Window xWindow = XWindowOf(window);
  if (xWindow == 0) return shown;
  Display* display = XDisplay();
  XSync(display, False);  // every request of the program's reaches the server first
  XWindowAttributes attributes{};
  XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  XImage* image = nullptr;
  if (XGetWindowAttributes(display, xWindow, &attributes) != 0 &&
      attributes.map_state == IsViewable) {
    image = XGetImage(display, xWindow, 0, 0, static_cast<unsigned>(attributes.width),
                      static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  }
  XSync(display, False);
  XSetErrorHandler(previous);
  if (image == nullptr) return shown;
  struct Channel {
    unsigned long mask;
    int shift = 0;
    explicit Channel(unsigned long m) : mask(m) {
      while (mask != 0 && (mask & 1) == 0) mask >>= 1, ++shift;
    }
    unsigned operator()(unsigned long pixel) const {
      return static_cast<unsigned>((pixel >> shift) & mask);
    }
  };
  const Channel red(image->red_mask), green(image->green_mask), blue(image->blue_mask);
  shown.width = image->width;
  shown.height = image->height;
  shown.pixels.reserve(static_cast<std::size_t>(shown.width) * shown.height);
  for (int y = 0; y < shown.height; ++y) {
    for (int x = 0; x < shown.width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      shown.pixels.push_back(platform::Rgb(red(pixel), green(pixel), blue(pixel)));
    }
  }
  XDestroyImage(image);
  return shown;
}

platform::Color PixelAt(platform::DeviceContext dc, int x, int y) {
  platform::gtk::DcState* state = platform::gtk::FindDc(dc);
  const platform::gtk::PixelView view = state != nullptr ? state->Pixels() : platform::gtk::PixelView{};
  if (!view || x < 0 || y < 0 || x >= view.width || y >= view.height) return 0xFFFFFFFFu;
  const std::uint32_t pixel = view.At(x, y);
  return platform::Rgb((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

platform::Color PixelAt(const platform::Picture& picture, int x, int y) {
  const platform::Picture::Native* native = picture.GetNative();
  return SurfacePixel(native != nullptr ? native->surface.get() : nullptr, x, y);
}

// What the heap has handed out and not taken back, small blocks and mapped ones. The
// data segments (VmData) also grow by whole mappings that libraries make once, now
// or later, which no leak makes.
std::size_t PrivateMemoryBytes() {
  const struct mallinfo2 heap = mallinfo2();
  return heap.uordblks + heap.hblkhd;
}

void ForgetPlatformCaches() { platform::gtk::ForgetRememberedRegions(); }

int LiveRegions() { return platform::gtk::LiveRegionCount(); }
int LiveBrushes() { return platform::gtk::LiveBrushCount(); }

ScreenRect WindowRect(platform::WindowHandle window) {
  GtkWidget* widget = Widget(window);
  GdkWindow* gdkWindow = widget != nullptr ? gtk_widget_get_window(widget) : nullptr;
  if (gdkWindow == nullptr) return {};
  GdkRectangle frame{};
  gdk_window_get_frame_extents(gdkWindow, &frame);
  return {frame.x, frame.y, frame.x + frame.width, frame.y + frame.height};
}

ScreenRect WorkArea() {
  GdkRectangle area{};
  if (GdkMonitor* monitor = platform::gtk::PrimaryMonitor()) {
    gdk_monitor_get_workarea(monitor, &area);
  }
  return {area.x, area.y, area.x + area.width, area.y + area.height};
}

bool WindowVisible(platform::WindowHandle window) {
  GtkWidget* widget = Widget(window);
  return widget != nullptr && gtk_widget_get_visible(widget);
}

void GiveInputTo(platform::WindowHandle window) {
  GtkWidget* widget = Widget(window);
  if (widget != nullptr && GTK_IS_WINDOW(widget)) gtk_window_present(GTK_WINDOW(widget));
}

std::wstring WindowTitle(platform::WindowHandle window) {
  GtkWidget* widget = Widget(window);
  const gchar* title = widget != nullptr && GTK_IS_WINDOW(widget)
                           ? gtk_window_get_title(GTK_WINDOW(widget))
                           : nullptr;
  return platform::gtk::FromUtf8(title != nullptr ? title : "");
}

// The X window of a form is its client area: the frame would be the window manager's.
ScreenRect ClientArea(platform::WindowHandle window) {
  const ::Window xWindow = XWindowOf(window);
  if (xWindow == 0) return {};
  ::Window root = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  XGetGeometry(XDisplay(), xWindow, &root, &x, &y, &width, &height, &border, &depth);
  return {0, 0, static_cast<int>(width), static_cast<int>(height)};
}

ScreenRect ScreenArea() {
  GdkRectangle area{};
  if (GdkMonitor* monitor = platform::gtk::PrimaryMonitor()) {
    gdk_monitor_get_geometry(monitor, &area);
  }
  return {area.x, area.y, area.x + area.width, area.y + area.height};
}

int DialogScreenPixels(double twips) {
  GdkMonitor* monitor = platform::gtk::PrimaryMonitor();
  const int scale = monitor != nullptr ? gdk_monitor_get_scale_factor(monitor) : 1;
  return static_cast<int>(twips / 15) * scale;
}

std::uint64_t SystemWindowId(platform::WindowHandle window) { return XWindowOf(window); }

// GLib timeouts run in every loop on the default main context: the popup menu's
// and the modal form's loops are such loops.
LoopTimer::LoopTimer(std::chrono::milliseconds interval, std::function<void(int)> step)
    : step_(std::move(step)) {
  id_ = g_timeout_add(static_cast<guint>(interval.count()),
                      +[](gpointer data) -> gboolean {
                        auto* timer = static_cast<LoopTimer*>(data);
                        timer->firing_ = true;
                        // GLib called this: what the step throws waits for the
                        // program's loop to pass it on.
                        platform::RunHandler([timer] { Fire(timer); });
                        timer->firing_ = false;
                        return timer->id_ != 0 ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
                      },
                      this);
}

LoopTimer::~LoopTimer() { Stop(); }

// Stopped from its own step, the timeout ends when the step returns.
void LoopTimer::Stop() {
  if (id_ == 0) return;
  if (!firing_) g_source_remove(static_cast<guint>(id_));
  id_ = 0;
}

void LoopTimer::Fire(LoopTimer* timer) { timer->step_(++timer->tick_); }

namespace {
// The GDK window that receives a widget's presses: a toplevel's own window, or the
// input window that a control such as a button keeps over its area.
GdkWindow* InputWindowOf(GtkWidget* widget) {
  if (widget == nullptr) return nullptr;
  GdkWindow* window = gtk_widget_get_window(widget);
  if (window == nullptr || gtk_widget_is_toplevel(widget)) return window;
  for (GList* child = gdk_window_peek_children(window); child != nullptr; child = child->next) {
    gpointer owner = nullptr;
    gdk_window_get_user_data(GDK_WINDOW(child->data), &owner);
    if (owner == widget) return GDK_WINDOW(child->data);
  }
  return window;
}
}  // namespace

// The press and release are put into GDK's queue for the window, as the X server's
// pointer events are, from the display's pointer: the next event servicing
// dispatches them to the window's handlers (or keeps them for an open menu's loop).
void PostPress(platform::WindowHandle window, Button button, int x, int y) {
  GdkWindow* gdkWindow = InputWindowOf(Widget(window));
  if (gdkWindow == nullptr) return;
  const guint numbers[] = {1, 3, 2};
  const guint masks[] = {GDK_BUTTON1_MASK, GDK_BUTTON3_MASK, GDK_BUTTON2_MASK};
  const int index = static_cast<int>(button);
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(gdkWindow));
  GdkDevice* pointer = gdk_seat_get_pointer(seat);
  int originX = 0, originY = 0;
  gdk_window_get_origin(gdkWindow, &originX, &originY);
  // The X server's clock, the one of its own events and of the grab that an open
  // menu makes: the menu tells the release that ends the press that opened it from
  // a later choice by comparing their time stamps with that of the press.
  const guint32 time = gdk_x11_get_server_time(gdkWindow);
  for (const GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    GdkEventButton& press = event->button;
    press.window = GDK_WINDOW(g_object_ref(gdkWindow));
    press.send_event = FALSE;
    press.time = time;
    press.x = x;
    press.y = y;
    press.x_root = originX + x;
    press.y_root = originY + y;
    press.button = numbers[index];
    press.state = type == GDK_BUTTON_RELEASE ? masks[index] : 0;
    gdk_event_set_device(event, pointer);
    gdk_event_set_source_device(event, pointer);
    gdk_event_put(event);
    gdk_event_free(event);
  }
}

namespace {
KeySym KeySymOf(int virtualKey) {
  switch (virtualKey) {
    case Key::Return: return XK_Return;
    case Key::Escape: return XK_Escape;
    case 32: return XK_space;
    case 37: return XK_Left;
    case 38: return XK_Up;
    case 39: return XK_Right;
    case 40: return XK_Down;
    default: return NoSymbol;
  }
}
}  // namespace

// The X server sends the keys to the window with the keyboard focus, or to the
// grab of an open menu. Once the server has answered, they wait in the queue.
namespace {
void FakeKey(int virtualKey, bool down) {
  Display* display = XDisplay();
  const KeyCode code = XKeysymToKeycode(display, KeySymOf(virtualKey));
  if (code == 0) return;
  XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
  XSync(display, False);
}
}  // namespace

void ClickAt(int screenX, int screenY) {
  Display* display = XDisplay();
  XTestFakeMotionEvent(display, -1, screenX, screenY, CurrentTime);
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XSync(display, False);
}

void PressKey(int virtualKey) {
  FakeKey(virtualKey, true);
  FakeKey(virtualKey, false);
}

void KeyDown(int virtualKey) { FakeKey(virtualKey, true); }
void KeyUp(int virtualKey) { FakeKey(virtualKey, false); }

namespace {
GdkWindow* GdkWindowOf(platform::WindowHandle window) {
  GtkWidget* widget = Widget(window);
  return widget != nullptr ? gtk_widget_get_window(widget) : nullptr;
}

GdkFilterReturn CountShapeNotify(GdkXEvent* xevent, GdkEvent*, gpointer data) {
  auto* counter = static_cast<WindowWorkCounter*>(data);
  int eventBase = 0, errorBase = 0;
  XShapeQueryExtension(XDisplay(), &eventBase, &errorBase);
  if (static_cast<XEvent*>(xevent)->type == eventBase + ShapeNotify) {
    ++counter->counts_.shapeChanges;
  }
  return GDK_FILTER_CONTINUE;
}

gboolean CountDraw(GtkWidget*, cairo_t*, gpointer data) {
  ++static_cast<WindowWorkCounter*>(data)->counts_.paints;
  return FALSE;
}

}  // namespace

// Services events until an idle source of the lowest priority has run: everything
// of a higher priority that was ready before, GDK's events and redraws and the
// program's own idle work, has run by then.
bool HandleQueuedWork() {
  bool ran = false;
  g_idle_add_full(
      G_PRIORITY_LOW,
      +[](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &ran, nullptr);
  return PumpMessagesUntil([&] { return ran; }, std::chrono::seconds(3));
}

WindowWorkCounter::WindowWorkCounter(platform::WindowHandle window) : window_(window) {
  GdkWindow* gdkWindow = GdkWindowOf(window);
  XShapeSelectInput(XDisplay(), gdk_x11_window_get_xid(gdkWindow), ShapeNotifyMask);
  gdk_window_add_filter(gdkWindow, &CountShapeNotify, this);
  hook_ = static_cast<std::intptr_t>(
      g_signal_connect(Widget(window), "draw", G_CALLBACK(&CountDraw), this));
}

WindowWorkCounter::~WindowWorkCounter() {
  g_signal_handler_disconnect(Widget(window_), static_cast<gulong>(hook_));
  gdk_window_remove_filter(GdkWindowOf(window_), &CountShapeNotify, this);
}

// A round trip to the X server brings back the ShapeNotify events of every shape
// request sent before it; they are handled before the lowest-priority idle runs.
// GDK keeps a repaint asked for until the frame clock's next paint.
WindowWorkCounter::Counts WindowWorkCounter::Settle() {
  HandleQueuedWork();
  XSync(XDisplay(), False);
  HandleQueuedWork();
  GdkWindow* gdkWindow = GdkWindowOf(window_);
  if (cairo_region_t* pending = gdk_window_get_update_area(gdkWindow)) {
    // Taken from GDK by looking; it is still owed, so it is given back and waited for.
    gdk_window_invalidate_region(gdkWindow, pending, TRUE);
    cairo_region_destroy(pending);
    const int before = counts_.paints;
    if (!PumpMessagesUntil([&] { return counts_.paints > before; }, std::chrono::seconds(3))) {
      ++counts_.paints;  // asked for, if never done
    }
  }
  return Take();
}

// The close button of a caption makes the window manager send WM_DELETE_WINDOW.
void RequestClose(platform::WindowHandle window) {
  const ::Window xWindow = XWindowOf(window);
  if (xWindow == 0) return;
  Display* display = XDisplay();
  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = xWindow;
  message.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  message.xclient.format = 32;
  message.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  message.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, xWindow, False, NoEventMask, &message);
  XSync(display, False);
  platform::App::DoEvents();
}

namespace {
// The open popup menu: a shown GtkMenu in a toplevel of its own.
GtkMenuShell* OpenPopupMenu() {
  GtkMenuShell* found = nullptr;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* entry = toplevels; entry != nullptr && found == nullptr; entry = entry->next) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(entry->data));
    if (child != nullptr && GTK_IS_MENU(child) && gtk_widget_get_mapped(child)) {
      found = GTK_MENU_SHELL(child);
    }
  }
  g_list_free(toplevels);
  return found;
}
}  // namespace

bool PopupMenuShown() { return OpenPopupMenu() != nullptr; }

void ClosePopupMenu() {
  if (GtkMenuShell* menu = OpenPopupMenu()) gtk_menu_shell_cancel(menu);
}

bool MessageBoxShown() {
  GList* windows = gtk_window_list_toplevels();
  bool shown = false;
  for (GList* window = windows; window != nullptr; window = window->next) {
    auto* widget = static_cast<GtkWidget*>(window->data);
    if (GTK_IS_MESSAGE_DIALOG(widget) && gtk_widget_get_visible(widget)) shown = true;
  }
  g_list_free(windows);
  return shown;
}

bool EventLoopsAtRest() {
  return !platform::gtk::PopupMenuOpen() && !platform::ModalFormOpen() &&
         !platform::ExceptionKept() && gtk_main_level() == 0;
}

std::vector<MenuEntry> MenuEntries(platform::MenuHandle handle) {
  auto* menu =
      reinterpret_cast<GtkWidget*>(static_cast<std::intptr_t>(platform::HandleValue(handle)));
  std::vector<MenuEntry> entries;
  if (menu == nullptr || !GTK_IS_MENU_SHELL(menu)) return entries;
  GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
  for (GList* child = children; child != nullptr; child = child->next) {
    auto* item = static_cast<GtkWidget*>(child->data);
    MenuEntry entry;
    entry.separator = GTK_IS_SEPARATOR_MENU_ITEM(item);
    if (!entry.separator && GTK_IS_MENU_ITEM(item)) {
      const gchar* label = gtk_menu_item_get_label(GTK_MENU_ITEM(item));
      entry.caption = platform::gtk::FromUtf8(label != nullptr ? label : "");
      GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(item));
      entry.submenu = platform::HandleFrom<platform::MenuHandle>(
          static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(submenu)));
      entry.commandId = GPOINTER_TO_INT(
          g_object_get_data(G_OBJECT(item), platform::gtk::kMenuCommandIdKey));
    }
    entries.push_back(entry);
  }
  g_list_free(children);
  return entries;
}

}  // namespace testing_support
