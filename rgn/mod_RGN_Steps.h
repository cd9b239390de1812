#pragma once
// The canvas's own steps: a shape's region at a place, the union with the region
// gathered so far, and a picture painted clipped to its shape. DrawRGNShape is made
// of these; the program draws through the canvas protocol of mod_RGN_Proc.h.
#include "platform/Form.h"
#include "platform/Handles.h"

namespace mod_RGN_Proc {

// A new region of the shape moved to x, y (twips); owned by the caller. Shows "It
// failed in reading of region data." and ends the program when the shape's data is
// no region (an entry never filled, or an index outside both tables).
platform::RegionHandle CreateRGNShape(double shape, double x, double y);

// The union of the shape at x, y with previous (none for no region yet), which is released.
platform::RegionHandle AddRGNShape(platform::RegionHandle previous, double shape, double x,
                                   double y);

// Copies the shape's picture to x, y on the canvas, clipped to the shape.
void PaintRGNPicture(double shape, platform::Form& canvas, double x, double y);

}  // namespace mod_RGN_Proc
