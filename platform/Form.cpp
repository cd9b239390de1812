// What every platform's forms share: the list of loaded forms, loading, the unload
// protocol with its close request, the controls that belong to a form, and the
// click of the item chosen in a popup menu.
#include "platform/Form.h"

#include <algorithm>

#include "platform/Control.h"
#include "platform/Menu.h"
#include "platform/Scale.h"

namespace platform {
namespace {

// Never destroyed: forms that live in statics unload themselves at exit, after
// other statics are gone.
std::vector<Form*>& LoadedList() {
  static auto* forms = new std::vector<Form*>;
  return *forms;
}

}  // namespace

Control::Control(Form& owner) : owner_(owner) { owner.Register(*this); }
Control::~Control() { owner_.Unregister(*this); }
void Control::LoadOwner() const { owner_.Load(); }

Form::Form(FormDesign design) : design_(std::move(design)) {}

Form::~Form() {
  if (loaded_) Teardown();
}

void Form::Register(Control& control) { controls_.push_back(&control); }

void Form::Unregister(Control& control) {
  controls_.erase(std::remove(controls_.begin(), controls_.end(), &control), controls_.end());
  if (pressedControl_ == &control) pressedControl_ = nullptr;
}

void Form::Load() {
  if (loaded_) return;
  loaded_ = true;
  LoadedList().push_back(this);
  CreateWindowNow();
  for (Control* control : controls_) control->Create();
  Form_Load();
}

void Form::Unload(int unloadMode) {
  if (!loaded_ || unloading_) return;
  unloading_ = true;
  int cancel = 0;
  Form_QueryUnload(cancel, unloadMode);
  if (cancel != 0 || !loaded_) {
    unloading_ = false;
    return;
  }
  Teardown();
  unloading_ = false;
  if (LoadedList().empty()) LastFormUnloaded();
}

void Form::Teardown() {
  for (Control* control : controls_) control->Destroy();
  DestroyWindowNow();
  native_.reset();
  pressedControl_ = nullptr;
  autoRedraw_ = false;
  scale_ = 1.0;
  loaded_ = false;
  auto& forms = LoadedList();
  forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
}

int Form::TwipsToDevice(double twips) const { return scale::TwipsToDevice(twips, scale_); }

WindowHandle Form::hwnd() {
  Load();
  return WindowIfLoaded();
}

void Form::SetBackColor(Color color) {
  design_.backColor = color;
  if (loaded_) Cls();
}

// The chosen item's click runs once the menu has gone.
void Form::PopupMenu(MenuItem& menu) {
  const WindowHandle window = hwnd();
  menu.Owner().Load();
  const int command = ChooseFromPopupMenu(window, menu.SubmenuHandle());
  if (command != 0) menu.Dispatch(command);
}

void Form::Form_MouseDown(int, int, float, float) {}
void Form::Form_QueryUnload(int&, int) {}

std::vector<Form*> LoadedForms() { return LoadedList(); }

}  // namespace platform
