#pragma once
// The one way into GTK, cairo and GDK for the Linux platform's own source files,
// the tables behind the GDI-style handles (regions, brushes, device contexts and
// icons get numbers of their own), and text conversions.
#include <gtk/gtk.h>

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "platform/Gdi.h"
#include "platform/Handles.h"
#include "platform/gtk/FileName.h"

namespace platform::gtk {

// A drawing surface as the region library sees a device context: the cairo image
// it draws on (borrowed from its owner), a clip region (owned, null: no clip) and
// the brush selected into it.
struct DcState {
  cairo_surface_t* surface = nullptr;
  cairo_region_t* clip = nullptr;
  BrushHandle brush{};
  // Counts the drawings on the surface through this context (fills, copies, cairo
  // contexts made on it), so that its owner can tell whether anyone else drew.
  std::uint64_t writes = 0;
  // Set while the surface's owner holds drawing back (FormSurface.cpp): FindDc
  // calls it first, so that whoever reads or draws on the surface finds it as if
  // nothing had been held back. It is cleared before it is called.
  void (*catchUp)(void* owner) = nullptr;
  void* owner = nullptr;
};

// Device contexts, made and released by the forms that own their surfaces.
DeviceContext CreateDc(cairo_surface_t* surface);
void SetDcSurface(DeviceContext dc, cairo_surface_t* surface);
void DeleteDc(DeviceContext dc);
// The device context's state, its surface brought up to date first (catchUp).
DcState* FindDc(DeviceContext dc);
// The same without catching up: for the owner's own bookkeeping and for the clip
// and brush, which never wait.
DcState* PeekDc(DeviceContext dc);

// The region behind a handle, or null for a handle that names no region. The
// table keeps it.
cairo_region_t* FindRegion(RegionHandle region);

// A cairo context on a device context's surface, clipped to its clip region.
// Null when dc names no device context. Released at the end of the scope.
class DcDrawing {
 public:
  explicit DcDrawing(DeviceContext dc);
  ~DcDrawing();
  DcDrawing(const DcDrawing&) = delete;
  DcDrawing& operator=(const DcDrawing&) = delete;
  cairo_t* get() const { return cr_; }
  explicit operator bool() const { return cr_ != nullptr; }

 private:
  cairo_t* cr_ = nullptr;
};

// Copies an image surface of 32 bits a pixel onto dc's surface with its top left
// corner at (left, top), pixel for pixel, within dc's clip region and the surface.
// Does nothing when dc names no device context.
void CopyImage(DeviceContext dc, cairo_surface_t* image, int left, int top);

// The same through clip (null: unclipped) instead of dc's clip region.
void CopyImageThrough(DeviceContext dc, cairo_surface_t* image, int left, int top,
                      const cairo_region_t* clip);

// Fills dc's surface (32 bits a pixel) with a colour 0x00BBGGRR within its clip
// region. Does nothing when dc names no device context.
void FillImage(DeviceContext dc, Color color);

// The same within area and, unless it is null, within clip (dc's own clip aside).
void FillImageWithin(DeviceContext dc, Color color, const cairo_rectangle_int_t& area,
                     const cairo_region_t* clip);

// Limits later drawing on cr to region.
void ClipToRegion(cairo_t* cr, const cairo_region_t* region);

// A colour 0x00BBGGRR as cairo's source.
void SetSourceColor(cairo_t* cr, Color color);

// A window handle is the number of the GtkWidget's address.
inline WindowHandle ToHandle(GtkWidget* widget) {
  return HandleFrom<WindowHandle>(static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(widget)));
}
inline GtkWidget* ToWidget(WindowHandle window) {
  return reinterpret_cast<GtkWidget*>(static_cast<std::intptr_t>(HandleValue(window)));
}

// Text as UTF-8 for GTK; a byte carried from a file name (below) shows as U+FFFD.
std::string Utf8(std::wstring_view text);
std::wstring FromUtf8(const char* text);  // "" for text that is not UTF-8

// A file name's bytes as a wide string (platform/gtk/FileName.h).
std::wstring FromFileName(const std::string& bytes);

// The user's configuration folder, in bytes, always an absolute path.
std::string ConfigFolder();

// True while a popup menu of ours is open (its own loop reads the input).
bool PopupMenuOpen();

// Makes the window the one with the keyboard focus, as far as the display lets us.
void Activate(GtkWidget* window);

}  // namespace platform::gtk

namespace platform::gtk {
// The tables of Gdi.cpp.
RegionHandle KeepRegion(cairo_region_t* region);  // takes the region
bool ReleaseRegion(RegionHandle region);
BrushHandle KeepBrush(gdi::BrushStyle style, Color color);
bool ReleaseBrush(BrushHandle brush);
bool BrushExists(BrushHandle brush);
bool BrushColor(BrushHandle brush, Color& color);

// How many regions and brushes the tables hold now: the handles a caller owns and
// has not released.
int LiveRegionCount();
int LiveBrushCount();
}  // namespace platform::gtk

namespace platform::gtk {
// Ends the event loop of App::Run (or keeps it from starting) once no form is left.
void QuitEventLoop();

// Records the key presses and releases of our windows for GetAsyncKeyState; lets
// every key go on to the window's own handling.
gboolean TrackKey(GtkWidget* window, GdkEventKey* event, gpointer);

// The pixbuf behind a shared icon, or null.
GdkPixbuf* FindIcon(IconHandle icon);

// The command id of the menu item chosen in the popup menu that is open: set by
// the item, taken by Form::PopupMenu when the menu has closed.
void MenuItemChosen(int commandId);
int TakeMenuChoice();

// The primary monitor (the first one when none is marked primary), or null
// without a display.
GdkMonitor* PrimaryMonitor();
}  // namespace platform::gtk

namespace platform::gtk {
// Runs loop while a popup menu is open; PopupMenuOpen is true meanwhile.
void RunPopupLoop(GMainLoop* loop);

// The object data under which a menu item that runs a command keeps its command id.
inline constexpr char kMenuCommandIdKey[] = "tovrel-command-id";
}  // namespace platform::gtk

namespace platform::gtk {
// Opens the X display and prepares the event handling of App: the input that a
// popup menu or modal form keeps queued, the end of the session on SIGTERM,
// SIGINT and SIGHUP, and the watch on the work area. False, after one line on
// stderr, when there is no X display.
bool Start(int* argc, char*** argv);
}  // namespace platform::gtk

namespace platform::gtk {
// Takes a region out of the table without releasing it: its new owner (a window)
// releases it. Null for a handle that names no region.
cairo_region_t* TakeRegion(RegionHandle region);

// Forgets which keys are held: a window that loses the keyboard sees no releases.
void ReleaseAllKeys();

// Waits for the display to answer what was asked of it and handles its pending
// events now, but for keyboard and mouse input, which stays queued in its order for
// the loop that reads it. Timers and other sources do not run.
void HandleWindowEventsNow();
}  // namespace platform::gtk

namespace platform {
class Label;
}  // namespace platform

namespace platform::gtk {
// A form's container for its child controls: a GtkFixed whose accessible object
// also lists the labels painted on the form, for screen readers.
GtkWidget* NewFormSurface();

// Called when a label is painted with its caption, and when it is destroyed: the
// accessible label follows.
void LabelCaptionShown(const Label& label);
void LabelGone(const Label& label);
}  // namespace platform::gtk

namespace platform::gtk {
// The window of a loaded form that GTK reports active now, or null.
GtkWidget* FocusedFormWindow();
// The window of a loaded form that has the keyboard focus, or had it last while a
// window of ours (a popup menu) holds it, or null; and whether a window is that of
// a loaded form.
GtkWidget* ActiveFormWindow();
void NoteFocus(GtkWidget* window);
// A form's window lost the focus: forgets the last focused form when the focus went
// to another program.
void NoteFocusLeft();
bool IsLoadedFormWindow(GtkWidget* window);
}  // namespace platform::gtk

namespace platform::gtk {
// Our handlers run from GTK's and GLib's C code (signals, event dispatch, timeouts),
// which an exception must never unwind. A callback runs them through RunHandler:
// what they throw is kept and every native loop that is running is asked to end
// (popup menus, modal loops, the main loop). The C++ function that started the
// native call (a loop, a dispatch) calls RethrowKept once that call has returned,
// so the exception goes on from there as if GTK had not been in between.
void KeepException(std::exception_ptr exception);
bool ExceptionKept();
void RethrowKept();  // does nothing when nothing is kept

template <typename Handler>
void RunHandler(Handler&& handler) noexcept {
  try {
    std::forward<Handler>(handler)();
  } catch (...) {
    KeepException(std::current_exception());
  }
}

// Runs a function at the end of the scope, also when an exception leaves it: the
// loop counters and the deferred input stay right whatever a handler throws.
template <typename Undo>
class AtScopeEnd {
 public:
  explicit AtScopeEnd(Undo undo) : undo_(std::move(undo)) {}
  ~AtScopeEnd() { undo_(); }
  AtScopeEnd(const AtScopeEnd&) = delete;
  AtScopeEnd& operator=(const AtScopeEnd&) = delete;

 private:
  Undo undo_;
};

// Counts one more running loop for the life of the guard.
class LoopCount {
 public:
  explicit LoopCount(int& count) : count_(count) { ++count_; }
  ~LoopCount() { --count_; }
  LoopCount(const LoopCount&) = delete;
  LoopCount& operator=(const LoopCount&) = delete;

 private:
  int& count_;
};

// The X server's time now, the clock of its events and grabs (one round trip).
guint32 ServerTime(GdkWindow* window);

// Whether the X server gives the keyboard to a window of this program (a popup
// menu's grab leaves it where it was).
bool KeyboardFocusIsOurs();

// Runs loop until it is quit, or until a handler run in it throws (at once when an
// exception is kept already); the caller rethrows with RethrowKept.
void RunLoop(GMainLoop* loop);
}  // namespace platform::gtk
