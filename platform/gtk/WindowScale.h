#pragma once
// GDK's scale of the program's windows on Linux, fitted to the screen.

namespace platform::gtk {

// Lowers GDK's whole-number window scale, where the screen's own would make the
// strip wider than the primary monitor's work area, to the largest that lets it fit
// (scale::StripScale). Called once at start-up, before the first window is made.
void FitWindowScaleToScreen();

}  // namespace platform::gtk
