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
#include "platform/gtk/FontFamily.h"
#include "platform/gtk/Surface.h"
#include "platform/gtk/Utf8.h"

namespace platform {

// The last painting of the label: what it was painted from (its caption and the
// pixels under its box) and the pixels it left there. Drawing text costs more than
// the rest of a frame, and most frames repeat the last one.
struct PaintedLabel {
  std::wstring caption;
  LabelBox box{};
  std::vector<std::uint32_t> under;  // the box's pixels before, row by row
  gtk::SharedImage painted;          // and after
};

// The caption laid out in the label's font, kept: laying out asks the font map and
// fontconfig for the font each time a layout is made afresh, which costs more than
// shaping and drawing six digits. Laid out again only when the caption changes or
// a context of another kind (scale, font options) draws it.
struct CaptionLayout {
  PangoLayout* layout = nullptr;
  std::wstring caption;  // the text laid out; a new layout holds none
  ~CaptionLayout() {
    if (layout != nullptr) g_object_unref(layout);
  }
};

struct Label::Native {
  PangoFontDescription* font = nullptr;
  const Label* label = nullptr;  // leaves the screen reader's view with its font
  CaptionLayout caption;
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
  pango_font_description_set_family(font, gtk::PangoFamilies(design_.font.name).c_str());
  const double pixels = std::round(design_.font.points * 96.0 / 72.0);
  pango_font_description_set_absolute_size(font, pixels * PANGO_SCALE);
  pango_font_description_set_weight(font, design_.font.bold ? PANGO_WEIGHT_BOLD
                                                            : PANGO_WEIGHT_NORMAL);
  native_.reset(new Native);
  native_->font = font;
  native_->label = this;
}

namespace {

// The pixels of a box that lies within the view, row by row. The top byte,
// undefined in RGB24, is left as it is.
void ReadBox(const gtk::PixelView& view, const LabelBox& box, std::vector<std::uint32_t>& pixels) {
  const int width = box.right - box.left;
  pixels.resize(static_cast<std::size_t>(width) * (box.bottom - box.top));
  for (int y = box.top; y < box.bottom; ++y) {
    std::memcpy(&pixels[static_cast<std::size_t>(y - box.top) * width],
                view.data + static_cast<std::ptrdiff_t>(y) * view.stride + box.left * 4,
                static_cast<std::size_t>(width) * 4);
  }
}

// The same box as an image of its own.
gtk::SharedImage CopyBox(const gtk::PixelView& view, const LabelBox& box) {
  const int width = box.right - box.left;
  const int height = box.bottom - box.top;
  gtk::SharedImage image = gtk::NewImage(width, height);
  unsigned char* to = cairo_image_surface_get_data(image.get());
  const int toStride = cairo_image_surface_get_stride(image.get());
  for (int y = 0; y < height; ++y) {
    std::memcpy(to + static_cast<std::ptrdiff_t>(y) * toStride,
                view.data + static_cast<std::ptrdiff_t>(y + box.top) * view.stride + box.left * 4,
                static_cast<std::size_t>(width) * 4);
  }
  cairo_surface_mark_dirty(image.get());
  return image;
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
bool RepeatableBox(DeviceContext dc, const LabelBox& box, gtk::PixelView& view, LabelBox& visible) {
  gtk::DcState* state = gtk::FindDc(dc);
  if (state == nullptr || state->clip) return false;
  view = state->Pixels();
  if (!view) return false;
  // A frame at a larger scale holds the box in its own, smaller pixels.
  const auto times = [](int edge, double scale) { return static_cast<int>(edge * scale); };
  visible = LabelBox{std::max(times(box.left, view.scaleX), 0), std::max(times(box.top, view.scaleY), 0),
                     std::min(times(box.right, view.scaleX), view.width),
                     std::min(times(box.bottom, view.scaleY), view.height)};
  return visible.left < visible.right && visible.top < visible.bottom;
}

// The kept layout of the caption, brought up to date for drawing on cr.
PangoLayout* LayoutFor(cairo_t* cr, CaptionLayout& kept, const std::wstring& caption,
                       const PangoFontDescription* font) {
  if (kept.layout == nullptr) {
    kept.layout = pango_cairo_create_layout(cr);
    pango_layout_set_font_description(kept.layout, font);
  } else {
    pango_cairo_update_layout(cr, kept.layout);  // lays out again only when cr differs
  }
  if (kept.caption != caption) {
    const std::string text = gtk::Utf8(caption);
    pango_layout_set_text(kept.layout, text.c_str(), static_cast<int>(text.size()));
    kept.caption = caption;
  }
  return kept.layout;
}

// The caption drawn by Pango, clipped to the box.
void DrawCaption(DeviceContext dc, const LabelBox& box, const LabelDesign& design,
                 const PangoFontDescription* font, CaptionLayout& kept) {
  gtk::DcDrawing drawing(dc);
  if (!drawing) return;
  cairo_t* cr = drawing.get();
  cairo_rectangle(cr, box.left, box.top, box.right - box.left, box.bottom - box.top);
  cairo_clip(cr);
  if (!design.transparent) {
    gtk::SetSourceColor(cr, design.backColor);
    cairo_paint(cr);
  }
  PangoLayout* layout = LayoutFor(cr, kept, design.caption, font);
  gtk::SetSourceColor(cr, design.foreColor);
  cairo_move_to(cr, box.left, box.top);
  pango_cairo_show_layout(cr, layout);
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
  gtk::PixelView view;
  LabelBox visible{};
  const bool repeatable = RepeatableBox(dc, BoxInPixels(), view, visible);
  PaintedLabel& last = native_->last;
  std::vector<std::uint32_t> under;
  if (repeatable) {
    ReadBox(view, visible, under);
    if (last.painted && last.caption == design_.caption && SameBox(last.box, visible) &&
        SameColours(last.under, under)) {
      gtk::CopyImageThrough(dc, last.painted.get(), visible.left, visible.top, nullptr);
      return;
    }
  }
  DrawCaption(dc, BoxInPixels(), design_, native_->font, native_->caption);
  if (repeatable) {
    last.caption = design_.caption;
    last.box = visible;
    last.under = std::move(under);
    last.painted = CopyBox(gtk::FindDc(dc)->Pixels(), visible);
  } else {
    last = PaintedLabel{};
  }
}

}  // namespace platform
