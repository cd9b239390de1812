// Icons on Linux: the carried icon file read by GdkPixbuf, once per size, and kept
// for the whole run.
#include "platform/IconImage.h"

#include <cstdint>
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

std::uint32_t LittleEndian(const unsigned char* bytes, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[i];
  return value;
}

// The image of an .ico file that suits a side of sizePixels, as a file of its own:
// the image of that side, else the smallest larger one, else the largest. GdkPixbuf
// would take the largest image of the whole file and scale it, blurring the small
// pixel art that the icon holds at its own sizes. A PNG image is its own file; any
// other becomes an .ico of one image. Empty when the file is no icon file.
std::string IconImageFile(const unsigned char* data, std::size_t size, int sizePixels) {
  constexpr std::size_t kHeader = 6, kEntry = 16;
  if (size < kHeader || LittleEndian(data + 2, 2) != 1) return {};
  const std::size_t count = LittleEndian(data + 4, 2);
  if (size < kHeader + count * kEntry) return {};
  const unsigned char* best = nullptr;
  int bestSide = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned char* entry = data + kHeader + i * kEntry;
    const int side = entry[0] == 0 ? 256 : entry[0];  // one byte; 0 stands for 256
    const bool better = best == nullptr ||
                        (side >= sizePixels ? bestSide < sizePixels || side < bestSide
                                            : bestSide < sizePixels && side > bestSide);
    if (better) {
      best = entry;
      bestSide = side;
    }
  }
  if (best == nullptr) return {};
  const std::size_t length = LittleEndian(best + 8, 4), offset = LittleEndian(best + 12, 4);
  if (offset > size || length > size - offset) return {};
  const std::string image(reinterpret_cast<const char*>(data + offset), length);
  if (image.compare(0, 4, "\x89PNG") == 0) return image;
  std::string file(reinterpret_cast<const char*>(data), kHeader);
  file[4] = 1;
  file[5] = 0;
  std::string single(reinterpret_cast<const char*>(best), kEntry);
  const std::uint32_t newOffset = kHeader + kEntry;
  for (int i = 0; i < 4; ++i) single[12 + i] = static_cast<char>(newOffset >> (8 * i) & 0xFF);
  return file + single + image;
}

GdkPixbuf* LoadIcon(int resourceId, int sizePixels) {
  const gtk::EmbeddedFile* file =
      gtk::FindEmbeddedFile("ICON" + std::to_string(resourceId));
  if (file == nullptr) return nullptr;
  const std::string image = IconImageFile(file->data, file->size, sizePixels);
  if (image.empty()) return nullptr;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  gdk_pixbuf_loader_set_size(loader, sizePixels, sizePixels);
  GdkPixbuf* pixbuf = nullptr;
  if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(image.data()),
                              image.size(), nullptr) &&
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
