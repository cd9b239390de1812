// tovrel_bench's Linux side: the bare window is a plain GtkWindow whose draw
// handler copies a cairo image surface, the floor uses cairo regions, cairo clips,
// a Pango layout for the label and the X shape of the window (drawn and input),
// the timer is a bare g_timeout_add in a GMainLoop. The repaint goes through the X
// server, another process.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <pango/pangocairo.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <filesystem>
#include <utility>
#include <vector>

#include "bench/BenchPlatform.h"
#include "platform/App.h"
#include "platform/Picture.h"
#include "platform/gtk/FontFamily.h"
#include "platform/gtk/Loop.h"
#include "platform/gtk/NoGl.h"
#include "platform/gtk/Surface.h"
#include "platform/gtk/PictureNative.h"
#include "platform/gtk/Utf8.h"
#include "rgn/frm_RGN_Picture.h"
#include "rgn/mod_RGN_Data.h"

// Last: X11 defines macros (None, Bool) that the headers above use as names.
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>

namespace bench {

struct BareWindow::Native {
  GtkWidget* window = nullptr;
  cairo_surface_t* surface = nullptr;
  guint timer = 0;
  std::function<void()> onTimer;
  PangoLayout* label = nullptr;  // its font set once; only the text changes
  platform::LabelBox labelBox{};
  platform::Color labelColour = 0;
  bool shown = false;  // at the first DrawFloor, once it has its outline
};

namespace {

gboolean PaintBareWindow(GtkWidget*, cairo_t* cr, gpointer data) {
  const auto* native = static_cast<const BareWindow::Native*>(data);
  cairo_set_source_surface(cr, native->surface, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  return TRUE;
}

gboolean RaiseBareTimer(gpointer data) {
  static_cast<BareWindow::Native*>(data)->onTimer();
  return G_SOURCE_CONTINUE;
}

struct Pictures {
  std::array<cairo_surface_t*, 9> surface{};
  std::array<int, 9> width{}, height{};
  Pictures() {
    for (int i = 0; i < 9; ++i) {
      const platform::Picture& picture = frm_RGN_Picture::Instance().pPicture(i);
      surface[i] = picture.GetNative()->surface.get();
      width[i] = picture.WidthPixels();
      height[i] = picture.HeightPixels();
    }
  }
};

// The catalogue's rectangles as a region, moved into place. Owned by the caller.
cairo_region_t* ShapeRegion(const Placed& placed) {
  const auto& entry = mod_RGN_Data::ShapeTable[placed.shape];
  std::array<cairo_rectangle_int_t, 39> rects;
  const int count = static_cast<int>(entry.rdh.nCount);
  for (int i = 0; i < count; ++i) {
    const auto& rect = entry.rects[i];
    rects[i] = {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
  }
  cairo_region_t* region = cairo_region_create_rectangles(rects.data(), count);
  cairo_region_translate(region, placed.x, placed.y);
  return region;
}

// The outline as the X window's drawn and input shapes, one request each, as the
// strip's shapes go: GDK keeps the shape of a window that is not mapped yet to
// itself, and the floor's window is shaped before its first map.
void SetXShapes(GdkWindow* gdkWindow, const cairo_region_t* outline) {
  const int count = cairo_region_num_rectangles(outline);
  std::vector<XRectangle> rects(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    cairo_rectangle_int_t rect;
    cairo_region_get_rectangle(outline, i, &rect);
    rects[i] = XRectangle{static_cast<short>(rect.x), static_cast<short>(rect.y),
                          static_cast<unsigned short>(rect.width),
                          static_cast<unsigned short>(rect.height)};
  }
  Display* display = GDK_WINDOW_XDISPLAY(gdkWindow);
  const ::Window xWindow = GDK_WINDOW_XID(gdkWindow);
  for (const int kind : {ShapeBounding, ShapeInput}) {
    XShapeCombineRectangles(display, xWindow, kind, 0, 0, rects.data(), count, ShapeSet, YXBanded);
  }
}

}  // namespace

const char* const kFloorStepNames[kFloorStepCount] = {
    "region creation", "clip + copy (cairo)", "union", "label (Pango)",
    "X shape (drawn + input)", "repaint (events)"};

// Undecorated, kept above and out of the taskbar as the strip is; realized so that
// its X window exists for the shape, and shown by the first DrawFloor, after its
// outline is set, as the strip is shaped before it is first mapped.
BareWindow::BareWindow(int top) : native_(std::make_unique<Native>()) {
  Native& native = *native_;
  native.surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kStripWidth, kStripHeight);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  native.window = window;
  GtkWindow* gtkWindow = GTK_WINDOW(window);
  gtk_window_set_title(gtkWindow, "tovrel_bench");
  gtk_window_set_decorated(gtkWindow, FALSE);
  gtk_window_set_resizable(gtkWindow, FALSE);
  gtk_window_set_type_hint(gtkWindow, GDK_WINDOW_TYPE_HINT_UTILITY);
  gtk_window_set_skip_taskbar_hint(gtkWindow, TRUE);
  gtk_window_set_skip_pager_hint(gtkWindow, TRUE);
  gtk_window_set_keep_above(gtkWindow, TRUE);
  gtk_window_set_accept_focus(gtkWindow, FALSE);
  gtk_widget_set_app_paintable(window, TRUE);
  gtk_window_set_default_size(gtkWindow, kStripWidth, kStripHeight);
  gtk_widget_set_size_request(window, kStripWidth, kStripHeight);
  gtk_window_move(gtkWindow, 0, top);
  g_signal_connect(window, "draw", G_CALLBACK(&PaintBareWindow), &native);
  gtk_widget_realize(window);
}

BareWindow::~BareWindow() {
  StopTimer();
  gtk_widget_destroy(native_->window);
  cairo_surface_destroy(native_->surface);
  if (native_->label != nullptr) g_object_unref(native_->label);
}

// The label's font as the platform's label asks Pango for it: the family that
// stands in for the design's face, at the pixel size that Windows gives the points
// at 96 dots per inch.
void BareWindow::UseLabel(const platform::LabelDesign& design, const platform::LabelBox& box) {
  Native& native = *native_;
  if (native.label != nullptr) return;
  PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
  native.label = pango_layout_new(context);
  g_object_unref(context);
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, platform::gtk::PangoFamilies(design.font.name).c_str());
  pango_font_description_set_absolute_size(
      font, std::round(design.font.points * 96.0 / 72.0) * PANGO_SCALE);
  pango_font_description_set_weight(font, design.font.bold ? PANGO_WEIGHT_BOLD
                                                           : PANGO_WEIGHT_NORMAL);
  pango_layout_set_font_description(native.label, font);
  pango_font_description_free(font);
  native.labelBox = box;
  native.labelColour = design.foreColor;
}

int BareWindow::OutlinePixels() const {
  GdkWindow* gdkWindow = gtk_widget_get_window(native_->window);
  int count = 0, ordering = 0;
  XRectangle* rects = XShapeGetRectangles(GDK_WINDOW_XDISPLAY(gdkWindow), GDK_WINDOW_XID(gdkWindow),
                                          ShapeBounding, &count, &ordering);
  int pixels = 0;
  for (int i = 0; i < count; ++i) pixels += rects[i].width * rects[i].height;
  if (rects != nullptr) XFree(rects);
  return pixels;
}

bool BareWindow::HasFocus() const { return gtk_window_is_active(GTK_WINDOW(native_->window)); }

void BareWindow::StartTimer(int intervalMs, std::function<void()> onTimer) {
  StopTimer();
  native_->onTimer = std::move(onTimer);
  native_->timer = g_timeout_add(static_cast<guint>(intervalMs), &RaiseBareTimer, native_.get());
}

void BareWindow::StopTimer() {
  if (native_->timer != 0) g_source_remove(native_->timer);
  native_->timer = 0;
}

void DrawFloor(BareWindow& canvas, const std::vector<Placed>& shapes, FloorLaps& laps,
               const std::wstring* caption) {
  static const Pictures pictures;
  FloorLapTimer lap(laps);
  cairo_t* cr = cairo_create(canvas.native().surface);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  lap(kFloorClipAndCopy);
  cairo_region_t* outline = cairo_region_create();
  lap(kFloorRegions);
  for (const Placed& placed : shapes) {
    cairo_region_t* region = ShapeRegion(placed);
    lap(kFloorRegions);
    cairo_save(cr);
    gdk_cairo_region(cr, region);
    cairo_clip(cr);
    cairo_set_source_surface(cr, pictures.surface[placed.shape], placed.x, placed.y);
    cairo_paint(cr);
    cairo_restore(cr);
    lap(kFloorClipAndCopy);
    cairo_region_union(outline, region);
    cairo_region_destroy(region);
    lap(kFloorUnion);
  }
  BareWindow::Native& native = canvas.native();
  if (caption != nullptr && native.label != nullptr) {
    const platform::LabelBox& box = native.labelBox;
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_rectangle(cr, box.left, box.top, box.right - box.left, box.bottom - box.top);
    cairo_clip(cr);
    const platform::Color c = native.labelColour;  // 0x00BBGGRR
    cairo_set_source_rgb(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                         ((c >> 16) & 0xFF) / 255.0);
    const std::string text = platform::gtk::Utf8(*caption);
    pango_cairo_update_layout(cr, native.label);
    pango_layout_set_text(native.label, text.c_str(), static_cast<int>(text.size()));
    cairo_move_to(cr, box.left, box.top);
    pango_cairo_show_layout(cr, native.label);
    cairo_restore(cr);
  }
  lap(kFloorLabel);
  cairo_destroy(cr);
  cairo_surface_mark_dirty(canvas.native().surface);
  lap(kFloorClipAndCopy);
  GtkWidget* window = canvas.native().window;
  GdkWindow* gdkWindow = gtk_widget_get_window(window);
  SetXShapes(gdkWindow, outline);
  cairo_region_destroy(outline);
  if (!native.shown) gtk_widget_show(window);
  native.shown = true;
  gtk_widget_queue_draw(window);
  lap(kFloorSetShape);
  platform::App::DoEvents();
  lap(kFloorRepaint);
}

// The loop waits for its own end: one timeout at the end wakes it, nothing else
// but the events.
void RunEvents(Clock::duration length, int /*wakeMs*/, const std::function<bool()>& keepGoing) {
  bool ended = false;
  const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(length).count();
  guint end = g_timeout_add(static_cast<guint>(milliseconds), +[](gpointer data) -> gboolean {
    *static_cast<bool*>(data) = true;
    return G_SOURCE_REMOVE;
  }, &ended);
  while (!ended) {
    g_main_context_iteration(nullptr, TRUE);
    if (keepGoing && !keepGoing()) break;
  }
  if (!ended) g_source_remove(end);
}

double ProcessCpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The bare timer's loop: what gtk_main would run, ended by one timeout or a SIGTERM.
bool RunPlainLoop(Clock::duration length) {
  struct Run {
    GMainLoop* loop;
    bool ranItsLength;
  } run{g_main_loop_new(nullptr, FALSE), false};
  const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(length).count();
  const guint end = g_timeout_add(static_cast<guint>(milliseconds), +[](gpointer data) -> gboolean {
    auto* run = static_cast<Run*>(data);
    run->ranItsLength = true;
    g_main_loop_quit(run->loop);
    return G_SOURCE_REMOVE;
  }, &run);
  const guint terminated = g_unix_signal_add(SIGTERM, +[](gpointer data) -> gboolean {
    g_main_loop_quit(static_cast<Run*>(data)->loop);
    return G_SOURCE_REMOVE;
  }, &run);
  g_main_loop_run(run.loop);
  if (!run.ranItsLength) g_source_remove(end);
  g_source_remove(terminated);
  g_main_loop_unref(run.loop);
  return run.ranItsLength;
}

// A lost game with a new best score writes the settings file: the bench's go to a
// temporary folder of its own, so that the player's own high score is neither
// read nor written. Set before GLib first reads the variable.
bool PrepareSystem(int* argc, char*** argv) {
  static const std::filesystem::path configFolder = [] {
    gchar* made = g_dir_make_tmp("tovrel_bench_XXXXXX", nullptr);
    std::filesystem::path folder = made != nullptr ? made : "";
    g_free(made);
    return folder;
  }();
  if (!configFolder.empty()) {
    g_setenv("XDG_CONFIG_HOME", configFolder.c_str(), TRUE);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(configFolder, ignored);
    });
  }
  // Opened as the program opens it, so the bare window's start-up is its floor.
  const platform::gtk::NoGlProbe noGl;
  return platform::gtk::Start(argc, argv);
}

}  // namespace bench
