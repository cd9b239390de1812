// Icons on Linux: the carried icon file read by GdkPixbuf, once per size, and kept
// for the whole run.
#include "platform/IconImage.h"

#include <map>
#include <string>
#include <utility>

#include "platform/Screen.h"
#include "platform/gtk/HandleTables.h"
#include "platform/gtk/Surface.h"
#include "platform/gtk/Resources.h"

namespace platform {
namespace {

std::map<std::pair<int, int>, std::int64_t>& IconsBySize() {
  static auto* icons = new std::map<std::pair<int, int>, std::int64_t>;
  return *icons;
}
std::map<std::int64_t, GdkPixbuf*>& Pixbufs() {
  static auto* pixbufs = new std::map<std::int64_t, GdkPixbuf*>;
  return *pixbufs;
}

GdkPixbuf* LoadIcon(int resourceId, int sizePixels) {
  const gtk::EmbeddedFile* file =
      gtk::FindEmbeddedFile("ICON" + std::to_string(resourceId));
  if (file == nullptr) return nullptr;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  gdk_pixbuf_loader_set_size(loader, sizePixels, sizePixels);
  GdkPixbuf* pixbuf = nullptr;
  if (gdk_pixbuf_loader_write(loader, file->data, file->size, nullptr) &&
      gdk_pixbuf_loader_close(loader, nullptr)) {
    if (GdkPixbuf* loaded = gdk_pixbuf_loader_get_pixbuf(loader)) {
      pixbuf = gdk_pixbuf_get_width(loaded) == sizePixels
                   ? GDK_PIXBUF(g_object_ref(loaded))
                   : gdk_pixbuf_scale_simple(loaded, sizePixels, sizePixels,
                                             GDK_INTERP_BILINEAR);
    }
  } else {
    gdk_pixbuf_loader_close(loader, nullptr);
  }
  g_object_unref(loader);
  return pixbuf;
}

}  // namespace

namespace gtk {
GdkPixbuf* FindIcon(IconHandle icon) {
  const auto found = Pixbufs().find(HandleValue(icon));
  return found == Pixbufs().end() ? nullptr : found->second;
}
}  // namespace gtk

IconHandle SharedIcon(int resourceId, int sizePixels) {
  if (sizePixels <= 0) return {};
  const auto key = std::make_pair(resourceId, sizePixels);
  if (const auto found = IconsBySize().find(key); found != IconsBySize().end()) {
    return HandleFrom<IconHandle>(found->second);
  }
  GdkPixbuf* pixbuf = LoadIcon(resourceId, sizePixels);
  if (pixbuf == nullptr) return {};
  const std::int64_t number = static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(pixbuf));
  IconsBySize()[key] = number;
  Pixbufs()[number] = pixbuf;
  return HandleFrom<IconHandle>(number);
}

void IconImage::Paint(DeviceContext dc) {
  GdkPixbuf* pixbuf = gtk::FindIcon(icon_);
  gtk::DcDrawing drawing(dc);
  if (pixbuf == nullptr || !drawing) return;
  cairo_t* cr = drawing.get();
  const int left = Screen::TwipsToPixelsX(design_.left);
  const int top = Screen::TwipsToPixelsY(design_.top);
  const int width = Screen::TwipsToPixelsX(design_.width);
  const int height = Screen::TwipsToPixelsY(design_.height);
  cairo_rectangle(cr, left, top, width, height);
  cairo_clip(cr);
  cairo_translate(cr, left, top);
  cairo_scale(cr, static_cast<double>(width) / gdk_pixbuf_get_width(pixbuf),
              static_cast<double>(height) / gdk_pixbuf_get_height(pixbuf));
  gdk_cairo_set_source_pixbuf(cr, pixbuf, 0, 0);
  // On a frame of a larger scale each icon pixel is a block, as the pictures are.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
}

}  // namespace platform
