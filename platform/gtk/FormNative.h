#pragma once
// What a loaded form holds on Linux: its GTK window with a fixed container for
// child controls, the persistent AutoRedraw surface, the frames that a paint
// composes and shows, and the shape last given to the window.
#include <cstdint>
#include <vector>

#include "platform/Form.h"
#include "platform/gtk/Native.h"
#include "platform/gtk/Region.h"
#include "platform/gtk/Scoped.h"
#include "platform/gtk/Surface.h"

namespace platform {

// One drawing on a form's surface: a clear of the whole surface to `fill` (no
// image), or a copy of an image at (x, y) through a clip (none: unclipped).
struct SurfaceStep {
  Color fill = 0;
  gtk::SharedImage image;
  int x = 0, y = 0;
  gtk::SharedRegion clip;
};

struct Form::Native {
  ~Native();
  GtkWidget* window = nullptr;
  GtkWidget* fixed = nullptr;
  // The window's place and client size in pixels as last asked for, or as the
  // display last reported it once no request is on its way.
  int x = 0, y = 0, width = 1, height = 1;
  bool placePending = false;
  // A docked strip (borderless, without a taskbar entry), and whether its place has
  // been asked for again since it was last asked for.
  bool docked = false;
  bool placeAskedAgain = false;
  gtk::SharedImage surface;  // drawing goes here (AutoRedraw)
  gtk::OwnedDc surfaceDc;
  // The frame a paint shows: the surface (or the background) with the windowless
  // controls over it. A new frame is composed in `next` and replaces `shown` only
  // where it differs, so a redraw that changes nothing repaints nothing.
  gtk::SharedImage next, shown;
  gtk::OwnedDc nextDc;
  // The form's compose source, made at the first compose asked for, and whether a
  // compose is pending: the source is ready exactly while one is.
  GSource* composeSource = nullptr;
  bool composePending = false;
  // The shape the window has, owned by the window; none: the full rectangle.
  gtk::SharedRegion shape;
  // What the surface was drawn from since it was last cleared as a whole, and what
  // the shown frame was composed from. Complete only when the steps begin with a
  // clear and nothing else drew on the surface (accountedWrites is the surface
  // context's count of drawings after the last step). A redraw that repeats the
  // steps of the shown frame, while nothing else asked for a new frame
  // (frameStale), leaves the frame as it is without composing it again.
  std::vector<SurfaceStep> steps, composedSteps;
  bool stepsComplete = false, composedComplete = false;
  std::uint64_t accountedWrites = 0;
  bool frameStale = true;
  // Drawing held back: while `holding`, the surface still holds `drawn` (complete
  // steps: a clear and the copies after it) and `steps`, begun with a clear to the
  // same colour, have so far repeated drawn's first steps one by one, so nothing
  // has been drawn for them. The surface catches up (FormEvents::CatchUp) when a
  // step differs, when its pixels are next read or drawn on (gtk::DcState) and
  // before a frame is composed; a redraw that repeats the last one then draws
  // nothing at all. The steps that repeat drawn's hold the references that drawn
  // held for them (FormEvents::NoteRepeat).
  std::vector<SurfaceStep> drawn;
  bool holding = false;
};

// The window's side of a form: the GTK signal handlers.
struct FormEvents {
  static void Connect(Form& form);
  static gboolean Draw(GtkWidget*, cairo_t* cr, gpointer form);
  static gboolean ButtonPress(GtkWidget*, GdkEventButton* event, gpointer form);
  static gboolean ButtonRelease(GtkWidget*, GdkEventButton* event, gpointer form);
  static gboolean Configure(GtkWidget*, GdkEventConfigure* event, gpointer form);
  static gboolean DeleteEvent(GtkWidget*, GdkEvent*, gpointer form);
  static gboolean Compose(GSource* source, GSourceFunc, gpointer);
  static void ComposePending(Form& form);
  static void QueueCompose(Form& form);
  static bool HoldBackClear(Form& form);
  static bool RepeatsHeldStep(const Form& form, const cairo_surface_t* image, int x, int y,
                              const gtk::SharedRegion& clip);
  static void NoteRepeat(Form& form);
  static void ReturnHeldSteps(Form::Native& native);
  static void CatchUp(Form::Native& native);
  static void NoteClear(Form& form, bool whole);
  static void NoteStep(Form& form, SurfaceStep step, bool drawn);
  static void ResizeSurface(Form& form);
  static void ComposeAndCompare(Form& form);
  // Asks the processor for what a redraw of the form that repeats the last one
  // reads: its Tag, its drawing state and steps, the surface's device context.
  static void Prefetch(const Form& form);
  // GDK's scale of the window changed: shape and frame are made again at the new one.
  static void ScaleChanged(GObject*, GParamSpec*, gpointer form);
  static void WorkAreaChanged(Form& form) { form.Form_WorkAreaChanged(); }
  static void Unload(Form& form, int mode) { form.Unload(mode); }
};

namespace gtk {
// Gives the window's drawn and input shapes, in layout pixels, to its X window
// (XShape) at the window's scale; GDK is not told of them. Null: the full rectangle.
void ApplyShape(GtkWidget* window, const pixman_region32_t* shape);
}  // namespace gtk

// The form whose window this is, while it is loaded; null for other windows.
Form* FormOfWindow(GtkWidget* window);

}  // namespace platform
