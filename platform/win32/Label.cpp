#include "platform/Label.h"

#include <cmath>

#include "platform/Form.h"
#include "platform/Scale.h"
#include "platform/win32/FontFace.h"
#include "platform/win32/FormNative.h"
#include "platform/win32/Scoped.h"

namespace platform {
namespace {
// Restores a device context's text mode and colour at the end of the scope.
class ScopedTextStyle {
 public:
  ScopedTextStyle(HDC dc, COLORREF color)
      : dc_(dc), mode_(::SetBkMode(dc, TRANSPARENT)), color_(::SetTextColor(dc, color)) {}
  ~ScopedTextStyle() {
    ::SetTextColor(dc_, color_);
    ::SetBkMode(dc_, mode_);
  }
  ScopedTextStyle(const ScopedTextStyle&) = delete;
  ScopedTextStyle& operator=(const ScopedTextStyle&) = delete;

 private:
  HDC dc_;
  int mode_;
  COLORREF color_;
};
}  // namespace

struct Label::Native {
  win32::ScopedGdiObj<HFONT> font;
  const Label* label = nullptr;
  // The font may still be selected where the label was last painted: the form's
  // frames. It goes back to the stock font there before it is deleted.
  ~Native() {
    const Form::Native* form = label != nullptr ? label->Owner().GetNative() : nullptr;
    if (form == nullptr) return;
    for (HDC dc : {form->next.dc(), form->shown.dc()}) {
      if (dc != nullptr && ::GetCurrentObject(dc, OBJ_FONT) == font.get()) {
        ::SelectObject(dc, ::GetStockObject(SYSTEM_FONT));
      }
    }
  }
};
void Label::NativeDeleter::operator()(Native* native) const { delete native; }

// The caption is lettered at the form's scale: at 96 dots per inch times that scale,
// so that it fills its box on any screen as it does at 96.
void Label::Create() {
  const double pixelsPerInch = scale::kBaseDotsPerInch * Owner().Scale();
  const int height = -static_cast<int>(std::lround(design_.font.points * pixelsPerInch / 72.0));
  const win32::FaceChoice face = win32::ChooseFace(design_.font);
  native_.reset(new Native{win32::ScopedGdiObj<HFONT>(::CreateFontW(
      height, 0, 0, 0, design_.font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
      face.charset, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
      DEFAULT_PITCH | FF_DONTCARE, face.face.c_str())), this});
}

void Label::Paint(DeviceContext dc) {
  if (native_ == nullptr) return;
  HDC target = win32::ToHdc(dc);
  const LabelBox pixels = BoxOnScreen();
  const RECT box{pixels.left, pixels.top, pixels.right, pixels.bottom};
  if (!design_.transparent) {
    win32::ScopedGdiObj<HBRUSH> brush(::CreateSolidBrush(design_.backColor));
    ::FillRect(target, &box, brush.get());
  }
  // Selecting a font costs Wine's X11 driver a look-up of the X resources, so the
  // font stays selected in the frame for the next paint (Destroy takes it out).
  if (::GetCurrentObject(target, OBJ_FONT) != native_->font.get()) {
    ::SelectObject(target, native_->font.get());
  }
  ScopedTextStyle style(target, design_.foreColor);
  ::ExtTextOutW(target, box.left, box.top, ETO_CLIPPED, &box, design_.caption.c_str(),
                static_cast<UINT>(design_.caption.size()), nullptr);
}

}  // namespace platform
