// What a label is on every platform: its caption, place and click; the platform
// draws it.
#include "platform/Label.h"

#include <utility>

#include "platform/Form.h"
#include "platform/Screen.h"

namespace platform {

Label::Label(Form& owner, LabelDesign design, std::function<void()> onClick)
    : Control(owner), design_(std::move(design)), onClick_(std::move(onClick)) {}

Label::~Label() { Destroy(); }

// The platform's font goes with the form's window.
void Label::Destroy() { native_.reset(); }

void Label::SetCaption(std::wstring caption) {
  LoadOwner();
  if (caption == design_.caption) return;  // nothing to repaint
  design_.caption = std::move(caption);
  Owner().Invalidate();
}

void Label::SetLeft(double twips) {
  LoadOwner();
  design_.left = twips;
  Owner().Invalidate();
}

void Label::SetTop(double twips) {
  LoadOwner();
  design_.top = twips;
  Owner().Invalidate();
}

LabelBox Label::BoxInPixels() const {
  const int left = Screen::TwipsToPixelsX(design_.left);
  const int top = Screen::TwipsToPixelsY(design_.top);
  return LabelBox{left, top, left + Screen::TwipsToPixelsX(design_.width),
                  top + Screen::TwipsToPixelsY(design_.height)};
}

LabelBox Label::BoxOnScreen() const {
  const Form& form = Owner();
  const int left = form.TwipsToDevice(design_.left);
  const int top = form.TwipsToDevice(design_.top);
  return LabelBox{left, top, left + form.TwipsToDevice(design_.width),
                  top + form.TwipsToDevice(design_.height)};
}

// The caption's font is made for the form's scale.
void Label::ScaleChanged() {
  Destroy();
  Create();
}

bool Label::TakesClickAt(int xPixel, int yPixel) const {
  if (!onClick_) return false;
  const LabelBox box = BoxInPixels();
  return xPixel >= box.left && xPixel < box.right && yPixel >= box.top && yPixel < box.bottom;
}

void Label::Click() {
  if (onClick_) onClick_();
}

}  // namespace platform
