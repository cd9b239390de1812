#pragma once
// A form of the forms toolkit: a top-level window with twip geometry, a free text
// Tag, an optional persistent drawing surface (AutoRedraw) and the events Load,
// MouseDown and QueryUnload, raised as virtual handlers. Controls (labels, timers,
// menus, image holders) belong to one form each and are created when it loads.
#include <memory>
#include <string>
#include <vector>

#include "platform/Handles.h"

namespace platform {

class Control;
class MenuItem;
class Picture;

enum class BorderStyle {
  None,         // no frame, no caption
  FixedDialog,  // fixed dialog frame, caption with a close button only
};

// Mouse buttons as the toolkit numbers them.
namespace MouseButton {
constexpr int Left = 1;
constexpr int Right = 2;
constexpr int Middle = 4;
}  // namespace MouseButton

// Why a form is asked to unload, passed to QueryUnload.
namespace UnloadMode {
constexpr int FormControlMenu = 0;  // the user closed it (WM_CLOSE)
constexpr int FormCode = 1;         // the program unloaded it
constexpr int AppWindows = 2;       // the session is ending
}  // namespace UnloadMode

// How a form looks when it is first loaded. Geometry in twips.
struct FormDesign {
  std::wstring name;
  std::wstring caption;
  BorderStyle border = BorderStyle::None;
  bool showInTaskbar = false;
  bool centerOnScreen = false;
  double left = 0, top = 0;
  double clientWidth = 4680, clientHeight = 3195;
  Color backColor = Rgb(0xF0, 0xF0, 0xF0);
  IconHandle icon{};  // the window icon, owned by the caller
};

class Form {
 public:
  explicit Form(FormDesign design);
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  const std::wstring& Name() const { return design_.name; }
  const FormDesign& Design() const { return design_; }

  // Free text that the program keeps with the form.
  std::wstring Tag;

  // Creates the window hidden, creates the controls and raises Form_Load. Does
  // nothing when the form is loaded already (or is loading).
  void Load();
  bool IsLoaded() const { return loaded_; }

  // Loads the form if needed and shows it.
  void Show();

  // Loads and shows the form, disables the program's other forms and returns only
  // when this form has been unloaded; the window that had the input before gets it
  // back. Enter presses the form's default button.
  void ShowModal();

  // Raises Form_QueryUnload, then destroys the window and the controls and takes
  // the form out of the list of loaded forms. A request for a form that is already
  // being unloaded, or not loaded, is ignored.
  void Unload(int unloadMode = UnloadMode::FormCode);

  // Position and outer size of the window in twips.
  double Left() const;
  double Top() const;
  double Width() const;
  double Height() const;
  void SetLeft(double twips);
  void SetTop(double twips);
  void SetWidth(double twips);
  void SetHeight(double twips);

  // Screen pixels per pixel of the form's layout (platform/Scale.h): a whole number
  // for a borderless form, the screen's dots per inch / 96 for a framed one. Set when
  // the window is made and when it moves to a screen of another density; 1 while the
  // form is not loaded. On Linux GDK scales every window by its own whole-number
  // scale, so forms there are laid out in GDK's pixels at scale 1.
  double Scale() const { return scale_; }
  // Twips within the form as screen pixels at its scale.
  int TwipsToDevice(double twips) const;

  bool AutoRedraw() const { return autoRedraw_; }
  void SetAutoRedraw(bool on);
  Color BackColor() const { return design_.backColor; }
  void SetBackColor(Color color);

  // The window, and the device context that drawing goes to: the persistent
  // surface while AutoRedraw is on, else the window's own device context. Both load
  // the form. The handles stay owned by the form.
  WindowHandle hwnd();
  DeviceContext hdc();

  // Clears the drawing surface to BackColor.
  void Cls();

  // Copies picture at its own size to x, y (twips) with SRCCOPY, honouring the clip
  // region selected into hdc().
  void PaintPicture(const Picture& picture, double x, double y);

  // Shows the items of menu as a popup menu at the mouse pointer and returns when
  // it has closed, after the click handler of the chosen item (if any) has run.
  void PopupMenu(MenuItem& menu);

  // Called by controls of this form.
  void Register(Control& control);
  void Unregister(Control& control);
  // The window, or none while the form is not loaded; never loads it.
  WindowHandle WindowIfLoaded() const;
  // Asks for one repaint of the window; later requests before it are covered.
  void Invalidate();

  // The controls of this form, in the order they were made.
  const std::vector<Control*>& Controls() const { return controls_; }

  // The platform's window and drawing surfaces, defined by each platform: made
  // when the form loads, released when it unloads. Null while not loaded.
  struct Native;
  struct NativeDeleter {
    void operator()(Native* native) const;
  };
  Native* GetNative() const { return native_.get(); }

 protected:
  virtual void Form_Load() {}
  virtual void Form_MouseDown(int button, int shift, float x, float y);
  virtual void Form_QueryUnload(int& cancel, int unloadMode);
  // The primary screen's work area (the screen less the taskbar and docks) changed
  // size or place while the form was loaded.
  virtual void Form_WorkAreaChanged() {}

  // The platform's window procedure raises the events.
  friend struct FormEvents;

 private:
  // By the platform: the window, hidden, at its design geometry, made when the
  // form loads (into native_) and destroyed when it unloads.
  void CreateWindowNow();
  void DestroyWindowNow();
  // Destroys the controls' native parts and the window and takes the form out of
  // the list of loaded forms: the one teardown of Unload and of the destructor.
  void Teardown();
  // By the platform: ends Run once the last loaded form has unloaded.
  static void LastFormUnloaded();
  // By the platform: shows popup at the mouse pointer for window and returns when it
  // has closed: the command id of the chosen item, or 0 when none was chosen.
  static int ChooseFromPopupMenu(WindowHandle window, MenuHandle popup);

  FormDesign design_;
  std::vector<Control*> controls_;
  std::unique_ptr<Native, NativeDeleter> native_;
  // The windowless control that a left press went to; its click comes on release.
  Control* pressedControl_ = nullptr;
  double scale_ = 1.0;
  bool autoRedraw_ = false;
  bool loaded_ = false;
  bool unloading_ = false;
};

// The loaded forms, in the order they were loaded (a copy: safe to walk while
// forms unload).
std::vector<Form*> LoadedForms();

// True while ShowModal shows a form: its own event loop reads the program's keyboard
// and mouse input meanwhile.
bool ModalFormOpen();

}  // namespace platform
