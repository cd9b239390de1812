#pragma once
// The tables behind the GDI-style handles on Linux: regions and brushes get numbers
// of their own, as device contexts do (Surface.h), and icons are found by theirs.
#include <gtk/gtk.h>

#include <cstdint>

#include "platform/Gdi.h"
#include "platform/Handles.h"
#include "platform/gtk/Region.h"

namespace platform::gtk {

// A number no handle has had before. The numbers have bit 31 set and are
// sign-extended, as a 64-bit Windows may hand them out, so that every handle that a
// canvas keeps as text takes the signed round trip.
std::int64_t NewHandleNumber();

// Regions: each handle names the place of the table that holds its region
// directly, with a count of the place's earlier tenants, so that a call reaches
// its region without a search and a released or foreign handle names none. A
// region may be shared with others who keep it (a clip, a window's shape), and is
// then never changed: a change goes to a copy of its own (WritableRegion).
//
// A handle for region; none when 65,536 regions live at once.
RegionHandle KeepRegion(SharedRegion region);
bool ReleaseRegion(RegionHandle region);
// The region behind a handle, or null for a handle that names no region. The
// table keeps it; it stays as it is until the handle's region next changes.
Region* FindRegion(RegionHandle region);
// The handle's region to be changed in place: copied first when someone else
// holds it too. Null for a handle that names no region, or when the copy cannot
// be made.
pixman_region32_t* WritableRegion(RegionHandle region);
// Gives the handle another region; the one it had is let go. Does nothing for a
// handle that names no region.
void ReplaceRegion(RegionHandle region, SharedRegion replacement);
// Takes a region out of the table, releasing its handle: its new owner (a window)
// keeps it. Null for a handle that names no region.
SharedRegion TakeRegion(RegionHandle region);

// Asks the processor for the region table's places in use, so that a redraw's
// handles find them in the caches (see PrefetchRegions).
void PrefetchRegionTable();
// Asks the processor for the memory that the region calls since the last call will
// read when they are made again, the table's places included: at the start of an
// event that redraws as the last one did, after the loop has slept, their misses
// then overlap instead of each waiting for the one before. Changes nothing.
void PrefetchRegions();
// Forgets the regions remembered for redraws to come, all at once, as when the
// memo grows too large: what it held is let go, its own storage kept. For a count
// of memory that the memo's rise and fall does not blur.
void ForgetRememberedRegions();

// Brushes: a style and a colour under a handle until it is released.
BrushHandle KeepBrush(gdi::BrushStyle style, Color color);
bool ReleaseBrush(BrushHandle brush);
bool BrushExists(BrushHandle brush);
// The colour a brush fills with; false for a hollow brush or no brush.
bool BrushColor(BrushHandle brush, Color& color);

// How many regions and brushes the tables hold now: the handles a caller owns and
// has not released.
int LiveRegionCount();
int LiveBrushCount();

// The pixbuf behind a shared icon, or null. IconImage.cpp keeps the icons for the
// whole run.
GdkPixbuf* FindIcon(IconHandle icon);

}  // namespace platform::gtk
