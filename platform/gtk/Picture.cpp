// Pictures on Linux: the carried 24-bit BMP files decoded here, byte for byte, so
// that no colour is managed or mapped on the way to the surface.
#include "platform/Picture.h"

#include <cstdint>
#include <utility>

#include "platform/gtk/Bytes.h"
#include "platform/gtk/PictureNative.h"
#include "platform/gtk/Resources.h"
#include "platform/gtk/Utf8.h"

namespace platform {
namespace {

using gtk::ReadI32;
using gtk::ReadU16;
using gtk::ReadU32;

constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::size_t kInfoHeaderBytes = 40;

// An uncompressed 24-bit BMP (bottom-up or top-down) as an RGB24 surface; none when
// the file is anything else.
gtk::SharedImage DecodeBmp(const unsigned char* file, std::size_t size) {
  // The size test comes first, so a shorter file is refused before its first two bytes or any
  // header field below is read.
  if (size < kFileHeaderBytes + kInfoHeaderBytes || file[0] != 'B' || file[1] != 'M') {
    return {};
  }
  const std::uint32_t pixelOffset = ReadU32(file + 10);
  const unsigned char* info = file + kFileHeaderBytes;
  const std::int32_t width = ReadI32(info + 4);
  const std::int32_t rawHeight = ReadI32(info + 8);
  const std::uint16_t bitsPerPixel = ReadU16(info + 14);
  const std::uint32_t compression = ReadU32(info + 16);
  if (width <= 0 || rawHeight == 0 || bitsPerPixel != 24 || compression != 0) return {};
  const bool bottomUp = rawHeight > 0;
  const std::int32_t height = bottomUp ? rawHeight : -rawHeight;
  // Each row in the file is padded to a multiple of four bytes: a width of 5 gives 15 bytes of
  // pixels and 16 per row.
  const std::size_t rowBytes = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
  // The offset is checked first, since size - pixelOffset is unsigned and would wrap if the offset
  // were larger.
  if (pixelOffset > size || rowBytes * height > size - pixelOffset) return {};

  gtk::SharedImage image = gtk::NewImage(width, height);
  cairo_surface_t* surface = image.get();
  cairo_surface_flush(surface);
  unsigned char* target = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (std::int32_t y = 0; y < height; ++y) {
    // With a height of 3, a bottom-up file gives its row 2 for y = 0 and its row 0 for y = 2.
    const std::int32_t sourceRow = bottomUp ? height - 1 - y : y;
    const unsigned char* source = file + pixelOffset + rowBytes * sourceRow;
    auto* row = reinterpret_cast<std::uint32_t*>(target + static_cast<std::size_t>(stride) * y);
    for (std::int32_t x = 0; x < width; ++x) {
      const unsigned char* bgr = source + 3 * x;
      // Blue comes first in the file, so the bytes 10 20 30 (hex) become the word 0xFF302010.
      row[x] = 0xFF000000u | (std::uint32_t{bgr[2]} << 16) | (std::uint32_t{bgr[1]} << 8) | bgr[0];
    }
  }
  // Cairo must be told that the pixels were written directly, or it may go on using what it
  // cached.
  cairo_surface_mark_dirty(surface);
  return image;
}

}  // namespace

// Defined here because delete needs the complete Native type.
void Picture::NativeDeleter::operator()(Native* native) const { delete native; }

bool Picture::LoadResource(const std::wstring& resourceName) {
  // Runs before the lookup, so it has happened even when the load then fails.
  Release();
  const gtk::EmbeddedFile* file = gtk::FindEmbeddedFile(gtk::Utf8(resourceName));
  if (file == nullptr) return false;
  gtk::SharedImage image = DecodeBmp(file->data, file->size);
  if (!image) return false;
  width_ = cairo_image_surface_get_width(image.get());
  height_ = cairo_image_surface_get_height(image.get());
  // The move gives the image away, so its size is read first.
  native_.reset(new Native{std::move(image)});
  return true;
}

}  // namespace platform
