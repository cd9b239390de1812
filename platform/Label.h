#pragma once
// A windowless label: text drawn over its form's surface in its own box, clipped to
// that box, with a transparent background and a click event.
#include <functional>
#include <memory>
#include <string>

#include "platform/Control.h"

namespace platform {

struct Font {
  std::wstring name = L"MS Sans Serif";
  double points = 8.25;
  bool bold = false;
  int charset = 1;  // the default character set
};

// The label's box in pixels within its form; right and bottom exclusive.
struct LabelBox {
  int left, top, right, bottom;
};

// Geometry in twips.
struct LabelDesign {
  std::wstring caption;
  double left = 0, top = 0, width = 1215, height = 255;
  Color foreColor = Rgb(0, 0, 0);
  bool transparent = true;
  Color backColor = Rgb(0xF0, 0xF0, 0xF0);
  Font font;
};

class Label : public Control {
 public:
  Label(Form& owner, LabelDesign design, std::function<void()> onClick = {});
  ~Label() override;

  // How the label looks now: its caption, box, colours and font.
  const LabelDesign& Design() const { return design_; }
  const std::wstring& Caption() const { return design_.caption; }
  void SetCaption(std::wstring caption);
  double Left() const { return design_.left; }
  double Top() const { return design_.top; }
  void SetLeft(double twips);
  void SetTop(double twips);
  // The box in layout pixels, where clicks are taken, and in the screen pixels of the
  // form's scale, where the caption is drawn.
  LabelBox BoxInPixels() const;
  LabelBox BoxOnScreen() const;

  void Create() override;
  void Destroy() override;
  void Paint(DeviceContext dc) override;
  bool TakesClickAt(int xPixel, int yPixel) const override;
  void Click() override;
  void ScaleChanged() override;

 private:
  LabelDesign design_;
  std::function<void()> onClick_;
  // The platform's font for the caption, made when the form loads.
  struct Native;
  struct NativeDeleter {
    void operator()(Native* native) const;
  };
  std::unique_ptr<Native, NativeDeleter> native_;
};

}  // namespace platform
