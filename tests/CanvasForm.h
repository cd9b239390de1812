#pragma once
// A plain form used as a region canvas by the library's tests.
#include "platform/Form.h"

namespace testing_support {

class CanvasForm : public platform::Form {
 public:
  CanvasForm() : Form(platform::FormDesign{L"CanvasForm", L"Canvas"}) {}
};

}  // namespace testing_support
