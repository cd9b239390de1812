// Labels on Linux: the caption shaped in the label's font and drawn by cairo into
// its box, clipped to the box, over a transparent background. Where the installed
// font has every character, the label shapes with HarfBuzz and draws that font's
// glyphs itself, placed as Pango places them; otherwise Pango lays the caption out,
// with the fonts it falls back to for the characters the font lacks. Pango's font
// look-up ranks every font on the system, which costs more than the rest of the
// label's start; loading fontconfig's configuration costs most of what is left,
// so the installed font as fontconfig rendered it is kept in the font cache
// (FontCache.h) and taken from there while fontconfig would answer the same.
#include "platform/Label.h"

#include <cairo-ft.h>
#include <hb-ft.h>
#include <hb-ot.h>
#include <hb.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/gtk/Accessible.h"
#include "platform/gtk/FontCache.h"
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

// The caption as the installed font's glyphs, placed from the box's top left.
struct CaptionGlyphs {
  std::wstring caption;
  std::vector<cairo_glyph_t> glyphs;
  bool shaped = false;
};

// The installed font, made for cairo at the first caption it draws: from the font
// cache where it keeps the font for these font options, else from fontconfig.
struct DirectFont {
  bool available = false;  // false: Pango draws every caption
  gtk::LabelFontRequest request;
  std::string families;
  gtk::CharacterRanges characters;
  gtk::FontPattern installed;               // null until fontconfig is asked
  std::optional<gtk::KeptLabelFont> kept;  // the font cache's answer
  cairo_font_face_t* face = nullptr;
  cairo_scaled_font_t* scaled = nullptr;
  cairo_font_options_t* options = nullptr;  // those the scaled font was made with
  double ascent = 0;                        // whole pixels, as Pango rounds it
  CaptionGlyphs caption;
  ~DirectFont() {
    if (scaled != nullptr) cairo_scaled_font_destroy(scaled);
    if (face != nullptr) cairo_font_face_destroy(face);
    if (options != nullptr) cairo_font_options_destroy(options);
  }
};

struct Label::Native {
  PangoFontDescription* font = nullptr;
  const Label* label = nullptr;  // leaves the screen reader's view with its font
  DirectFont direct;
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
  native_.reset(new Native);
  native_->label = this;
  DirectFont& direct = native_->direct;
  const double pixels = std::round(design_.font.points * 96.0 / 72.0);
  direct.request = gtk::LabelFontRequest{design_.font.name, design_.font.bold, pixels};
  direct.kept = gtk::KeptFont(direct.request);
  if (direct.kept) {
    direct.available = true;
    direct.families = direct.kept->families;
    direct.characters = direct.kept->characters;
  } else {
    gtk::LabelFont found = gtk::FindLabelFont(design_.font.name, design_.font.bold);
    direct.families = found.families;
    direct.available = found.installed != nullptr;
    if (direct.available) direct.characters = gtk::CharactersOf(found.installed.get());
    direct.installed = std::move(found.installed);
  }
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, direct.families.c_str());
  pango_font_description_set_absolute_size(font, pixels * PANGO_SCALE);
  pango_font_description_set_weight(font, design_.font.bold ? PANGO_WEIGHT_BOLD
                                                            : PANGO_WEIGHT_NORMAL);
  native_->font = font;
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

// The font's glyphs are placed as Pango places them on a surface whose pixels are
// the label's: no other scale or transformation between them.
bool DrawsInLabelPixels(cairo_t* cr) {
  cairo_matrix_t matrix;
  cairo_get_matrix(cr, &matrix);
  double scaleX = 1, scaleY = 1;
  cairo_surface_get_device_scale(cairo_get_target(cr), &scaleX, &scaleY);
  return matrix.xx == 1 && matrix.yy == 1 && matrix.xy == 0 && matrix.yx == 0 && scaleX == 1 &&
         scaleY == 1;
}

// Captions that need Pango's layout beyond one run of one font's glyphs: line
// breaks and the other controls, the scripts written from right to left, which
// Pango orders, and more than one script, which Pango shapes run by run, each with
// its script's rules of the font.
bool NeedsLayout(const std::wstring& caption) {
  hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
  hb_script_t only = HB_SCRIPT_COMMON;
  for (const wchar_t character : caption) {
    const auto code = static_cast<hb_codepoint_t>(character);
    const bool control = code < 0x20 || (code >= 0x7F && code < 0xA0);
    if (control || code == 0x2028 || code == 0x2029) return true;
    const hb_script_t script = hb_unicode_script(unicode, code);
    if (hb_script_get_horizontal_direction(script) == HB_DIRECTION_RTL) return true;
    if (script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED ||
        script == HB_SCRIPT_UNKNOWN) {
      continue;
    }
    if (only != HB_SCRIPT_COMMON && script != only) return true;
    only = script;
  }
  return false;
}

// The installed font as fontconfig renders it for the surface's font options, kept
// in the font cache for the next start; null when fontconfig has no such font.
gtk::FontPattern AskFontconfig(DirectFont& font, const cairo_font_options_t* options,
                               const std::string& optionsKey) {
  if (font.installed == nullptr) {
    gtk::LabelFont found = gtk::FindLabelFont(font.request.face, font.request.bold);
    if (found.installed == nullptr) return nullptr;
    font.characters = gtk::CharactersOf(found.installed.get());
    font.installed = std::move(found.installed);
  }
  gtk::FontPattern rendered =
      gtk::RenderedFont(font.installed.get(), font.request.pixels, font.request.bold, options);
  if (rendered == nullptr) return nullptr;
  font.kept = gtk::KeptLabelFont{font.families, font.characters, optionsKey,
                                 gtk::RenderedText(rendered.get())};
  gtk::KeepFont(font.request, *font.kept);
  return rendered;
}

// The installed font as cairo's, for the surface's font options; false when it
// cannot be loaded.
bool MakeScaledFont(DirectFont& font, const cairo_font_options_t* options) {
  if (font.scaled != nullptr && cairo_font_options_equal(font.options, options)) return true;
  if (font.scaled != nullptr) cairo_scaled_font_destroy(font.scaled);
  if (font.face != nullptr) cairo_font_face_destroy(font.face);
  if (font.options != nullptr) cairo_font_options_destroy(font.options);
  font.scaled = nullptr;
  font.face = nullptr;
  font.options = cairo_font_options_copy(options);
  font.caption = CaptionGlyphs{};
  const std::string optionsKey = gtk::FontOptionsKey(options);
  gtk::FontPattern rendered;
  if (font.kept && font.kept->options == optionsKey) {
    rendered = gtk::RenderedFromText(font.kept->rendered);
  }
  if (rendered == nullptr) rendered = AskFontconfig(font, options, optionsKey);
  if (rendered == nullptr) return false;
  font.face = cairo_ft_font_face_create_for_pattern(rendered.get());
  const double pixels = font.request.pixels;
  cairo_matrix_t size, identity;
  cairo_matrix_init_scale(&size, pixels, pixels);
  cairo_matrix_init_identity(&identity);
  font.scaled = cairo_scaled_font_create(font.face, &size, &identity, options);
  if (cairo_scaled_font_status(font.scaled) != CAIRO_STATUS_SUCCESS) return false;
  cairo_font_extents_t extents;
  cairo_scaled_font_extents(font.scaled, &extents);
  font.ascent = std::ceil(extents.ascent);
  return true;
}

// The caption shaped by HarfBuzz in the font, each advance rounded to whole pixels
// and the first baseline at the font's ascent, as Pango lays out a line in a
// hinted font.
bool ShapeCaption(DirectFont& font, const std::wstring& caption) {
  CaptionGlyphs& kept = font.caption;
  if (kept.shaped && kept.caption == caption) return true;
  kept = CaptionGlyphs{};
  FT_Face face = cairo_ft_scaled_font_lock_face(font.scaled);
  if (face == nullptr) return false;
  hb_font_t* shaper = hb_ft_font_create_referenced(face);
  hb_ot_font_set_funcs(shaper);
  hb_buffer_t* buffer = hb_buffer_create();
  static_assert(sizeof(wchar_t) == sizeof(std::uint32_t), "captions are UTF-32");
  hb_buffer_add_utf32(buffer, reinterpret_cast<const std::uint32_t*>(caption.data()),
                      static_cast<int>(caption.size()), 0, -1);
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(shaper, buffer, nullptr, 0);
  int scaleX = 1, scaleY = 1;
  hb_font_get_scale(shaper, &scaleX, &scaleY);
  unsigned int count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
  double pen = 0;
  const auto pixels = [&](hb_position_t units, int scale) {
    return scale != 0 ? units * font.request.pixels / scale : 0.0;
  };
  for (unsigned int i = 0; i < count; ++i) {
    const double x = pen + std::round(pixels(positions[i].x_offset, scaleX));
    const double y = font.ascent - std::round(pixels(positions[i].y_offset, scaleY));
    kept.glyphs.push_back(cairo_glyph_t{infos[i].codepoint, x, y});
    pen += std::floor(pixels(positions[i].x_advance, scaleX) + 0.5);
  }
  hb_buffer_destroy(buffer);
  hb_font_destroy(shaper);
  cairo_ft_scaled_font_unlock_face(font.scaled);
  kept.caption = caption;
  kept.shaped = true;
  return true;
}

// The caption in the installed font's glyphs, at the box's top left; false when
// Pango has to lay it out.
bool DrawInInstalledFont(cairo_t* cr, DirectFont& font, const LabelBox& box,
                         const std::wstring& caption) {
  if (!font.available || NeedsLayout(caption) || !font.characters.HasEvery(caption) ||
      !DrawsInLabelPixels(cr)) {
    return false;
  }
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_surface_get_font_options(cairo_get_target(cr), options);
  // Pango rounds a line's advances and ascent to whole pixels only for metrics
  // hinted, as images have them.
  const bool hinted = cairo_font_options_get_hint_metrics(options) != CAIRO_HINT_METRICS_OFF;
  const bool made = hinted && MakeScaledFont(font, options);
  cairo_font_options_destroy(options);
  if (hinted && !made) font.available = false;  // a font cairo cannot load: Pango's
  if (!made || !ShapeCaption(font, caption)) return false;
  std::vector<cairo_glyph_t> glyphs = font.caption.glyphs;
  for (cairo_glyph_t& glyph : glyphs) {
    glyph.x += box.left;
    glyph.y += box.top;
  }
  cairo_set_scaled_font(cr, font.scaled);
  cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
  return true;
}

// The caption drawn, clipped to the box.
void DrawCaption(DeviceContext dc, const LabelBox& box, const LabelDesign& design,
                 DirectFont& direct, const PangoFontDescription* font, CaptionLayout& kept) {
  gtk::DcDrawing drawing(dc);
  if (!drawing) return;
  cairo_t* cr = drawing.get();
  cairo_rectangle(cr, box.left, box.top, box.right - box.left, box.bottom - box.top);
  cairo_clip(cr);
  if (!design.transparent) {
    gtk::SetSourceColor(cr, design.backColor);
    cairo_paint(cr);
  }
  gtk::SetSourceColor(cr, design.foreColor);
  if (DrawInInstalledFont(cr, direct, box, design.caption)) return;
  PangoLayout* layout = LayoutFor(cr, kept, design.caption, font);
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
  DrawCaption(dc, BoxInPixels(), design_, native_->direct, native_->font, native_->caption);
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
