// Labels on Linux: the caption laid out by Pango in the label's font and drawn by
// cairo into its box, clipped to the box, over a transparent background.
#include "platform/Label.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gtk/Accessible.h"
#include "platform/gtk/Surface.h"
#include "platform/gtk/Utf8.h"

namespace platform {
namespace {

// Windows font names that Linux systems rarely have, and the Japanese fonts that
// take their place. A name not listed here keeps the sans-serif Japanese fonts as
// its fallback, so Japanese captions always find glyphs.
struct FontFallback {
  const wchar_t* name;
  const char* families;
};

constexpr FontFallback kFallbacks[] = {
    {L"ＭＳ ゴシック", "IPAGothic,Noto Sans CJK JP,Noto Sans Mono CJK JP,monospace"},
    {L"ＭＳ Ｐゴシック", "IPAPGothic,Noto Sans CJK JP,sans-serif"},
    {L"ＭＳ 明朝", "IPAMincho,Noto Serif CJK JP,serif"},
    {L"ＭＳ Ｐ明朝", "IPAPMincho,Noto Serif CJK JP,serif"},
    {L"Times New Roman", "Liberation Serif,IPAPMincho,Noto Serif CJK JP,serif"},
    {L"MS Sans Serif", "Liberation Sans,IPAPGothic,Noto Sans CJK JP,sans-serif"},
};
constexpr char kDefaultFallback[] = "IPAPGothic,Noto Sans CJK JP,sans-serif";

// The font's own family first; Pango takes the first family of the list that the
// system has, glyph by glyph.
std::string FamilyList(const std::wstring& name) {
  for (const FontFallback& fallback : kFallbacks) {
    if (name == fallback.name) return gtk::Utf8(name) + "," + fallback.families;
  }
  return gtk::Utf8(name) + "," + kDefaultFallback;
}

}  // namespace

// The last painting of the label: what it was painted from (its caption and the
// pixels under its box) and the pixels it left there. Laying out and drawing text
// costs more than the rest of a frame, and most frames repeat the last one.
struct PaintedLabel {
  std::wstring caption;
  LabelBox box{};
  std::vector<std::uint32_t> under, painted;  // the box's pixels, row by row
};

struct Label::Native {
  PangoFontDescription* font = nullptr;
  const Label* label = nullptr;  // leaves the screen reader's view with its font
  PaintedLabel last;
  ~Native() {
    if (label != nullptr) gtk::LabelGone(*label);
    if (font != nullptr) pango_font_description_free(font);
  }
};
void Label::NativeDeleter::operator()(Native* native) const { delete native; }

// The character height in pixels is the point size at 96 dots per inch, as
// Windows makes a font of that size.
void Label::Create() {
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, FamilyList(design_.font.name).c_str());
  const double pixels = std::round(design_.font.points * 96.0 / 72.0);
  pango_font_description_set_absolute_size(font, pixels * PANGO_SCALE);
  pango_font_description_set_weight(font, design_.font.bold ? PANGO_WEIGHT_BOLD
                                                            : PANGO_WEIGHT_NORMAL);
  native_.reset(new Native);
  native_->font = font;
  native_->label = this;
}

namespace {

// The pixels of a box of a 32-bit image surface, row by row; the box lies within
// the surface. The top byte, undefined in RGB24, is left as it is.
void ReadBox(cairo_surface_t* surface, const LabelBox& box, std::vector<std::uint32_t>& pixels) {
  const int width = box.right - box.left;
  pixels.resize(static_cast<std::size_t>(width) * (box.bottom - box.top));
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = box.top; y < box.bottom; ++y) {
    std::memcpy(&pixels[static_cast<std::size_t>(y - box.top) * width],
                data + static_cast<std::ptrdiff_t>(y) * stride + box.left * 4,
                static_cast<std::size_t>(width) * 4);
  }
}

void WriteBox(cairo_surface_t* surface, const LabelBox& box,
              const std::vector<std::uint32_t>& pixels) {
  const int width = box.right - box.left;
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = box.top; y < box.bottom; ++y) {
    std::memcpy(data + static_cast<std::ptrdiff_t>(y) * stride + box.left * 4,
                &pixels[static_cast<std::size_t>(y - box.top) * width],
                static_cast<std::size_t>(width) * 4);
  }
  cairo_surface_mark_dirty_rectangle(surface, box.left, box.top, width, box.bottom - box.top);
}

bool SameColours(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  if (a.size() != b.size()) return false;
  std::uint32_t differences = 0;
  for (std::size_t i = 0; i < a.size(); ++i) differences |= a[i] ^ b[i];
  return (differences & 0x00FFFFFFu) == 0;
}

// The part of the label's box on a device context's surface that an unclipped
// painting can repeat from the last one; false when the context is clipped, is no
// 32-bit image or the box is empty there.
bool RepeatableBox(DeviceContext dc, const LabelBox& box, cairo_surface_t*& surface,
                   LabelBox& visible) {
  const gtk::DcState* state = gtk::FindDc(dc);
  if (state == nullptr || state->surface == nullptr || state->clip) return false;
  surface = state->surface;
  if (cairo_image_surface_get_format(surface) != CAIRO_FORMAT_RGB24) return false;
  // A frame at a larger scale holds the box in its own, smaller pixels.
  double scaleX = 1, scaleY = 1;
  cairo_surface_get_device_scale(surface, &scaleX, &scaleY);
  const auto times = [](int edge, double scale) { return static_cast<int>(edge * scale); };
  visible = LabelBox{std::max(times(box.left, scaleX), 0), std::max(times(box.top, scaleY), 0),
                     std::min(times(box.right, scaleX), cairo_image_surface_get_width(surface)),
                     std::min(times(box.bottom, scaleY), cairo_image_surface_get_height(surface))};
  return visible.left < visible.right && visible.top < visible.bottom;
}

// The caption laid out and drawn by Pango, clipped to the box.
void DrawCaption(DeviceContext dc, const LabelBox& box, const LabelDesign& design,
                 const PangoFontDescription* font) {
  gtk::DcDrawing drawing(dc);
  if (!drawing) return;
  cairo_t* cr = drawing.get();
  cairo_rectangle(cr, box.left, box.top, box.right - box.left, box.bottom - box.top);
  cairo_clip(cr);
  if (!design.transparent) {
    gtk::SetSourceColor(cr, design.backColor);
    cairo_paint(cr);
  }
  PangoLayout* layout = pango_cairo_create_layout(cr);
  pango_layout_set_font_description(layout, font);
  const std::string text = gtk::Utf8(design.caption);
  pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
  gtk::SetSourceColor(cr, design.foreColor);
  cairo_move_to(cr, box.left, box.top);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
}

bool SameBox(const LabelBox& a, const LabelBox& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

// Painted over the same pixels with the same caption, the label leaves the same
// pixels as last time: those are copied instead of drawing the text again.
void Label::Paint(DeviceContext dc) {
  if (native_ == nullptr) return;
  gtk::LabelCaptionShown(*this);
  cairo_surface_t* surface = nullptr;
  LabelBox visible{};
  const bool repeatable = RepeatableBox(dc, BoxInPixels(), surface, visible);
  PaintedLabel& last = native_->last;
  std::vector<std::uint32_t> under;
  if (repeatable) {
    ReadBox(surface, visible, under);
    if (last.caption == design_.caption && SameBox(last.box, visible) &&
        SameColours(last.under, under)) {
      WriteBox(surface, visible, last.painted);
      return;
    }
  }
  DrawCaption(dc, BoxInPixels(), design_, native_->font);
  if (repeatable) {
    last.caption = design_.caption;
    last.box = visible;
    last.under = std::move(under);
    ReadBox(surface, visible, last.painted);
  } else {
    last = PaintedLabel{};
  }
}

}  // namespace platform
