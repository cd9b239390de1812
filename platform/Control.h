#pragma once
// What every control of a form shares: it belongs to one form, is created when the
// form loads and destroyed when it unloads, and may paint itself over the form's
// surface and take clicks (windowless controls such as labels).
#include "platform/Handles.h"

namespace platform {

class Form;

class Control {
 public:
  explicit Control(Form& owner);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  Form& Owner() const { return owner_; }

  // Called by the owner form.
  virtual void Create() {}
  virtual void Destroy() {}
  virtual void Paint(DeviceContext) {}
  virtual bool TakesClickAt(int /*xPixel*/, int /*yPixel*/) const { return false; }
  virtual void Click() {}
  virtual void TimerFired(std::intptr_t /*timerId*/) {}
  virtual bool Command(int /*commandId*/) { return false; }
  // The form's scale changed while it was loaded (it moved to a screen of another
  // density): sizes and fonts made for the old one are made again.
  virtual void ScaleChanged() {}

 protected:
  // Touching a control loads its form.
  void LoadOwner() const;

 private:
  Form& owner_;
};

}  // namespace platform
