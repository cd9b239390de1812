// A form's drawing on Linux: the persistent AutoRedraw surface and its device
// context, clearing and copying pictures, and painting the window from a composed
// frame that is shown only when it differs from the one on screen.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

#include "platform/Control.h"
#include "platform/Form.h"
#include "platform/Frame.h"
#include "platform/Picture.h"
#include "platform/Screen.h"
#include "platform/gtk/FormNative.h"
#include "platform/gtk/PictureNative.h"
#include "platform/gtk/Prefetch.h"

namespace platform {
namespace {

gtk::SharedImage NewSurface(int width, int height, Color background) {
  gtk::SharedImage surface = gtk::NewImage(width, height);
  cairo_t* cr = cairo_create(surface.get());
  gtk::SetSourceColor(cr, background);
  cairo_paint(cr);
  cairo_destroy(cr);
  return surface;
}

// An image surface of 32 bits a pixel as a frame's pixels, its drawing flushed.
frame::Pixels FramePixels(cairo_surface_t* image) {
  cairo_surface_flush(image);
  return {cairo_image_surface_get_data(image), cairo_image_surface_get_width(image),
          cairo_image_surface_get_height(image), cairo_image_surface_get_stride(image)};
}

bool Is32Bits(cairo_surface_t* image) {
  const cairo_format_t format = cairo_image_surface_get_format(image);
  return format == CAIRO_FORMAT_RGB24 || format == CAIRO_FORMAT_ARGB32;
}

// RGB24 leaves the top byte of each pixel undefined: the colours are compared.
bool SamePixels(const gtk::SharedImage& a, const gtk::SharedImage& b) {
  return a && b && frame::SameColours(FramePixels(a.get()), FramePixels(b.get()));
}

// Copies one image surface onto another `scale` times its size, each pixel a block
// of scale × scale pixels. False, copying nothing, when their formats or sizes do
// not fit that.
bool CopyEnlarged(cairo_surface_t* from, cairo_surface_t* to, int scale) {
  if (scale < 1 || !Is32Bits(from) ||
      cairo_image_surface_get_format(from) != cairo_image_surface_get_format(to) ||
      cairo_image_surface_get_width(to) != cairo_image_surface_get_width(from) * scale ||
      cairo_image_surface_get_height(to) != cairo_image_surface_get_height(from) * scale) {
    return false;
  }
  cairo_surface_flush(to);
  frame::Enlarge(FramePixels(from),
                 {cairo_image_surface_get_data(to), cairo_image_surface_get_width(to),
                  cairo_image_surface_get_height(to), cairo_image_surface_get_stride(to)},
                 scale);
  cairo_surface_mark_dirty(to);
  return true;
}

// The surface that drawing goes to, at the client size; what was drawn on it stays
// where it fits.
void FitSurface(Form::Native& native, Color background) {
  if (gtk::HasSize(native.surface, native.width, native.height)) return;
  FormEvents::CatchUp(native);
  gtk::SharedImage resized = NewSurface(native.width, native.height, background);
  if (native.surface) {
    cairo_t* cr = cairo_create(resized.get());
    cairo_set_source_surface(cr, native.surface.get(), 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
  }
  native.surface = std::move(resized);
  native.stepsComplete = false;
  native.frameStale = true;
  native.surfaceDc.PointAt(native.surface.get());
}

}  // namespace

void Form::SetAutoRedraw(bool on) {
  Load();
  if (on == autoRedraw_) return;
  autoRedraw_ = on;
  if (on) FormEvents::ResizeSurface(*this);
  Invalidate();
}

void FormEvents::ResizeSurface(Form& form) {
  if (!form.autoRedraw_ || form.native_ == nullptr) return;
  FitSurface(*form.native_, form.design_.backColor);
}

// Without AutoRedraw the drawing still goes to a surface, which is not shown: there
// is no window surface to draw on outside a paint.
DeviceContext Form::hdc() {
  Load();
  FitSurface(*native_, design_.backColor);
  return native_->surfaceDc.get();
}

void Form::Cls() {
  const DeviceContext dc = hdc();
  const gtk::DcState* state = gtk::FindDc(dc);
  const bool whole = state != nullptr && !state->clip;
  if (!whole || !FormEvents::HoldBackClear(*this)) gtk::FillImage(dc, design_.backColor);
  FormEvents::NoteClear(*this, whole);
}

// A copy at a whole pixel without scaling: the picture's pixels as they are,
// within the device context's clip.
void Form::PaintPicture(const Picture& picture, double x, double y) {
  const Picture::Native* source = picture.GetNative();
  if (source == nullptr) return;
  const DeviceContext dc = hdc();
  const int left = Screen::TwipsToPixelsX(x);
  const int top = Screen::TwipsToPixelsY(y);
  const gtk::DcState* state = gtk::FindDc(dc);
  const gtk::SharedRegion noClip;
  const gtk::SharedRegion& clip = state != nullptr ? state->clip : noClip;
  if (FormEvents::RepeatsHeldStep(*this, source->surface.get(), left, top, clip)) {
    FormEvents::NoteRepeat(*this);
    return;
  }
  gtk::CopyImage(dc, source->surface.get(), left, top);  // catches up first
  FormEvents::NoteStep(*this, SurfaceStep{0, source->surface, left, top, clip}, true);
}

// Anything but the surface's own drawing may have changed the frame.
void Form::Invalidate() {
  if (native_ == nullptr) return;
  native_->frameStale = true;
  FormEvents::QueueCompose(*this);
}

// The frame is composed once for every change made before the queued check runs:
// in a tick, when the region canvas services events at the end of its drawing. The
// form keeps one source for it, ready while a compose is pending, so that asking
// for one in every redraw makes and removes no source.
namespace {

struct ComposeSource {
  GSource source;
  Form* form;
  bool* pending;
};

gboolean ComposeReady(GSource* source, gint* timeoutMs) {
  const bool pending = *reinterpret_cast<ComposeSource*>(source)->pending;
  *timeoutMs = pending ? 0 : -1;
  return pending;
}

gboolean ComposeStillReady(GSource* source) {
  return *reinterpret_cast<ComposeSource*>(source)->pending;
}

GSourceFuncs g_composeFuncs = {&ComposeReady, &ComposeStillReady, &FormEvents::Compose,
                               nullptr, nullptr, nullptr};

}  // namespace

void FormEvents::QueueCompose(Form& form) {
  Form::Native* native = form.native_.get();
  if (native == nullptr) return;
  native->composePending = true;
  if (native->composeSource != nullptr) return;
  GSource* source = g_source_new(&g_composeFuncs, sizeof(ComposeSource));
  auto* compose = reinterpret_cast<ComposeSource*>(source);
  compose->form = &form;
  compose->pending = &native->composePending;
  g_source_attach(source, nullptr);
  native->composeSource = source;
}

namespace {

bool SameClip(const gtk::SharedRegion& a, const gtk::SharedRegion& b) {
  if (a.get() == b.get()) return true;
  return a && b && gtk::SamePixels(a.get()->pixels, b.get()->pixels);
}

bool SameStep(const SurfaceStep& a, const SurfaceStep& b) {
  return a.fill == b.fill && a.image.get() == b.image.get() && a.x == b.x && a.y == b.y &&
         SameClip(a.clip, b.clip);
}

// While holding back, steps[1..] repeat drawn[1..] and hold their references,
// moved over from drawn (FormEvents::NoteRepeat): the step of either list at i.
const SurfaceStep& HeldStep(const Form::Native& native, std::size_t i) {
  return i < native.steps.size() ? native.steps[i] : native.drawn[i];
}

void CatchUpForm(void* native) { FormEvents::CatchUp(*static_cast<Form::Native*>(native)); }

}  // namespace

// A clear of a surface that holds nothing but a clear to the same colour and the
// steps since is held back: the next steps may repeat those, and a redraw of the
// strip mostly does. Also a clear while holding back, to the colour held.
bool FormEvents::HoldBackClear(Form& form) {
  Form::Native& native = *form.native_;
  gtk::DcState* state = gtk::FindDc(native.surfaceDc.get());
  if (state == nullptr) return false;
  if (native.holding) return native.drawn.front().fill == form.design_.backColor;
  if (!native.stepsComplete || state->writes() != native.accountedWrites || native.steps.empty() ||
      native.steps.front().fill != form.design_.backColor) {
    return false;
  }
  std::swap(native.drawn, native.steps);
  native.holding = true;
  state->HoldBack(&CatchUpForm, &native);
  return true;
}

// While holding back, a copy that is the next step the surface holds already.
bool FormEvents::RepeatsHeldStep(const Form& form, const cairo_surface_t* image, int x, int y,
                                 const gtk::SharedRegion& clip) {
  const Form::Native& native = *form.native_;
  if (!native.holding || !native.stepsComplete || native.steps.size() >= native.drawn.size()) {
    return false;
  }
  const SurfaceStep& held = native.drawn[native.steps.size()];
  return held.fill == 0 && held.image.get() == image && held.x == x && held.y == y &&
         SameClip(held.clip, clip);
}

// The held step that the last copy repeated becomes the next step. Its references
// move over from drawn rather than being counted again: a redraw that repeats the
// last one then touches none of its pictures' and clips' counts.
void FormEvents::NoteRepeat(Form& form) {
  Form::Native& native = *form.native_;
  const gtk::DcState* state = gtk::FindDc(native.surfaceDc.get());
  const std::uint64_t writes = state != nullptr ? state->writes() : 0;
  if (writes != native.accountedWrites) {
    native.stepsComplete = false;
  } else {
    native.steps.push_back(std::move(native.drawn[native.steps.size()]));
  }
  native.accountedWrites = writes;
  QueueCompose(form);
}

// The steps that repeated held ones give their references back to drawn, before
// the steps are let go while the surface still holds drawn.
void FormEvents::ReturnHeldSteps(Form::Native& native) {
  if (!native.holding) return;
  for (std::size_t i = 1; i < native.steps.size(); ++i) {
    native.drawn[i] = std::move(native.steps[i]);
  }
}

// The surface is made to hold the steps, as if none had been held back: where the
// steps it holds drew is filled with the clear's colour, which leaves the pixels of
// a full clear, and the steps held back are drawn. Nothing to do when they are all
// the steps it holds.
void FormEvents::CatchUp(Form::Native& native) {
  if (!native.holding) return;
  native.holding = false;
  gtk::DcState* state = gtk::FindDc(native.surfaceDc.get());
  if (state == nullptr) return;
  state->EndHoldBack();
  if (native.steps.size() != native.drawn.size()) {
    const Color back = native.drawn.front().fill;
    for (std::size_t i = 1; i < native.drawn.size(); ++i) {
      const SurfaceStep& step = HeldStep(native, i);
      const cairo_rectangle_int_t placed{step.x, step.y,
                                         cairo_image_surface_get_width(step.image.get()),
                                         cairo_image_surface_get_height(step.image.get())};
      gtk::FillImageWithin(native.surfaceDc.get(), back, placed, gtk::PixelsOrNull(step.clip));
    }
    for (std::size_t i = 1; i < native.steps.size(); ++i) {
      const SurfaceStep& step = native.steps[i];
      gtk::CopyImageThrough(native.surfaceDc.get(), step.image.get(), step.x, step.y,
                            gtk::PixelsOrNull(step.clip));
    }
  }
  native.drawn.clear();
  native.accountedWrites = state->writes();
}

void FormEvents::NoteClear(Form& form, bool whole) {
  Form::Native& native = *form.native_;
  ReturnHeldSteps(native);
  native.steps.clear();
  native.stepsComplete = whole;
  if (whole) native.steps.push_back(SurfaceStep{form.design_.backColor, {}, 0, 0, {}});
  const gtk::DcState* state = gtk::FindDc(native.surfaceDc.get());
  native.accountedWrites = state != nullptr ? state->writes() : 0;
  QueueCompose(form);
}

// A step counts when it was the one drawing since the last step, or when it was
// held back and nothing drew since: any other write on the surface, however made,
// leaves the steps incomplete.
void FormEvents::NoteStep(Form& form, SurfaceStep step, bool drawn) {
  Form::Native& native = *form.native_;
  const gtk::DcState* state = gtk::FindDc(native.surfaceDc.get());
  const std::uint64_t writes = state != nullptr ? state->writes() : 0;
  if (writes != native.accountedWrites + (drawn ? 1 : 0)) native.stepsComplete = false;
  native.accountedWrites = writes;
  if (native.stepsComplete) native.steps.push_back(std::move(step));
  QueueCompose(form);
}

gboolean FormEvents::Compose(GSource* source, GSourceFunc, gpointer) {
  Form& form = *reinterpret_cast<ComposeSource*>(source)->form;
  if (form.native_ != nullptr) ComposeAndCompare(form);
  return G_SOURCE_CONTINUE;
}

void FormEvents::ComposePending(Form& form) {
  if (form.native_ != nullptr && form.native_->composePending) ComposeAndCompare(form);
}

namespace {

bool SameSteps(const std::vector<SurfaceStep>& a, const std::vector<SurfaceStep>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!SameStep(a[i], b[i])) return false;
  }
  return true;
}

// GDK's whole-number scale of the window: screen pixels per layout pixel.
int FrameScale(const Form::Native& native) {
  return std::max(1, gtk_widget_get_scale_factor(native.window));
}

// A frame is made at the screen's pixels: the controls draw on it in layout pixels
// through its device scale, so their text is lettered at the screen's resolution.
bool IsFrameFor(const gtk::SharedImage& frame, const Form::Native& native) {
  const int scale = FrameScale(native);
  return gtk::HasSize(frame, native.width * scale, native.height * scale);
}

// The frame shown was composed from the same complete steps, at the same size, and
// nothing else has asked for a new frame since.
bool RepeatsShownFrame(const Form::Native& native) {
  return !native.frameStale && native.stepsComplete && native.composedComplete &&
         IsFrameFor(native.shown, native) && SameSteps(native.steps, native.composedSteps);
}

}  // namespace

// Composes the surface (or the background colour) and the windowless controls
// over it, and asks for a repaint only when that frame differs from the one shown.
// A frame drawn from the same steps as the shown one is not composed at all.
void FormEvents::ComposeAndCompare(Form& form) {
  Form::Native& native = *form.native_;
  native.composePending = false;
  CatchUp(native);
  const gtk::DcState* surfaceState = gtk::FindDc(native.surfaceDc.get());
  if (surfaceState == nullptr || surfaceState->writes() != native.accountedWrites) {
    native.stepsComplete = false;  // someone else drew on the surface
  }
  if (RepeatsShownFrame(native)) return;
  native.composedSteps = native.steps;
  native.composedComplete = native.stepsComplete;
  native.frameStale = false;
  const int scale = FrameScale(native);
  if (!IsFrameFor(native.next, native)) {
    native.next = gtk::NewImage(native.width * scale, native.height * scale);
    cairo_surface_set_device_scale(native.next.get(), scale, scale);
    native.nextDc.PointAt(native.next.get());
  }
  cairo_t* cr = cairo_create(native.next.get());
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  const bool surfaceShown = form.autoRedraw_ && native.surface;
  // The surface has the client size (FitSurface), so it covers the whole frame.
  if (!surfaceShown) {
    gtk::SetSourceColor(cr, form.design_.backColor);
    cairo_paint(cr);
  } else if (!CopyEnlarged(native.surface.get(), native.next.get(), scale)) {
    cairo_set_source_surface(cr, native.surface.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
  }
  cairo_destroy(cr);
  for (Control* control : form.controls_) control->Paint(native.nextDc.get());
  cairo_surface_flush(native.next.get());
  if (SamePixels(native.next, native.shown)) return;
  std::swap(native.next, native.shown);
  native.nextDc.PointAt(native.next.get());
  gtk_widget_queue_draw(native.window);
}

namespace {

template <typename T>
void PrefetchVector(const std::vector<T>& items) {
  gtk::PrefetchBytes<gtk::PrefetchFor::Writing>(items.data(), items.size() * sizeof(T));
}

}  // namespace

void FormEvents::Prefetch(const Form& form) {
  gtk::PrefetchBytes<gtk::PrefetchFor::Writing>(form.Tag.data(), form.Tag.size() * sizeof(wchar_t));
  const Form::Native* native = form.native_.get();
  if (native == nullptr) return;
  gtk::PrefetchBytes<gtk::PrefetchFor::Writing>(native, sizeof *native);
  PrefetchVector(native->steps);
  PrefetchVector(native->drawn);
  PrefetchVector(native->composedSteps);
  gtk::PrefetchDc(native->surfaceDc.get());
}

gboolean FormEvents::Draw(GtkWidget*, cairo_t* cr, gpointer data) {
  Form& form = *static_cast<Form*>(data);
  if (form.native_ == nullptr) return FALSE;
  Form::Native& native = *form.native_;
  if (!native.shown) ComposeAndCompare(form);
  if (native.shown) {
    cairo_save(cr);
    // Nothing is painted outside the outline: an X shape cuts that part away, and a
    // Wayland surface with alpha leaves it transparent.
    if (native.shape) {
      gtk::ClipToRegion(cr, native.shape.get()->pixels);
    }
    cairo_set_source_surface(cr, native.shown.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_restore(cr);
  }
  return FALSE;  // the window draws its child controls next
}

}  // namespace platform
