// Labels on Linux: the caption laid out by Pango in the label's font and drawn by
// cairo into its box, clipped to the box, over a transparent background.
#include "platform/Label.h"

#include <pango/pangocairo.h>

#include <cmath>

#include "platform/gtk/Native.h"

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

struct Label::Native {
  PangoFontDescription* font = nullptr;
  const Label* label = nullptr;  // leaves the screen reader's view with its font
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
  native_.reset(new Native{font, this});
}

void Label::Paint(DeviceContext dc) {
  if (native_ == nullptr) return;
  gtk::LabelCaptionShown(*this);
  gtk::DcDrawing drawing(dc);
  if (!drawing) return;
  cairo_t* cr = drawing.get();
  const LabelBox box = BoxInPixels();
  cairo_rectangle(cr, box.left, box.top, box.right - box.left, box.bottom - box.top);
  cairo_clip(cr);
  if (!design_.transparent) {
    gtk::SetSourceColor(cr, design_.backColor);
    cairo_paint(cr);
  }
  PangoLayout* layout = pango_cairo_create_layout(cr);
  pango_layout_set_font_description(layout, native_->font);
  const std::string text = gtk::Utf8(design_.caption);
  pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
  gtk::SetSourceColor(cr, design_.foreColor);
  cairo_move_to(cr, box.left, box.top);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
}

}  // namespace platform
