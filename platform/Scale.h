#pragma once
// How a form's layout, made of twips at 15 per pixel, is shown on a screen whose
// pixels are smaller: every form is laid out in layout pixels (1/96 inch) and shown
// at a scale, the screen's pixels per layout pixel. A borderless form (the strip) is
// shown at a whole-number scale, so that each of its picture pixels becomes a block
// of k × k screen pixels and its shape stays exact; a framed form (a dialog) follows
// the screen's dots per inch as the system's own dialogs do.
#include "platform/Form.h"

namespace platform::scale {

// The dots per inch at which one layout pixel is one screen pixel.
constexpr int kBaseDotsPerInch = 96;

// The width of the strip in layout pixels (31 cells of 16): the widest borderless
// form, which the whole-number scale must let fit across the screen.
constexpr int kStripLayoutWidth = 496;

// The whole-number scale of a screen: max(1, ⌊dotsPerInch / 96⌋).
int WholeScale(int dotsPerInch);

// The whole-number scale at which borderless forms are shown on a screen of this
// whole-number scale whose usable area (the work area) is this many screen pixels
// wide: the screen's own scale, but no more than lets the strip fit across that
// width, min(screenScale, ⌊usableWidth / 496⌋), and at least 1.
int StripScale(int screenScale, int usableWidth);

// Screen pixels per layout pixel for a form of this border on a screen of this many
// dots per inch whose usable area is usableWidth screen pixels wide.
double FormScale(BorderStyle border, int dotsPerInch, int usableWidth);

// A position or length in twips as screen pixels at scale: the twips rounded half to
// even, times the scale, over 15, truncated toward zero. At scale 1 it is the
// toolkit's own twips-to-pixel division.
int TwipsToDevice(double twips, double scale);

// Screen pixels as twips at scale; not rounded.
double DeviceToTwips(int devicePixels, double scale);

// The layout pixel that a screen pixel shows: ⌊devicePixels / scale⌋.
int DeviceToLayout(int devicePixels, double scale);

}  // namespace platform::scale
