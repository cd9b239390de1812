#pragma once
// Runs only where a Wayland session is offered, before GTK opens any display: what
// the compositor's registry offers decides which kind of display the program opens.

namespace platform::gtk {

// Whether the Wayland compositor that WAYLAND_DISPLAY names (false when it names
// none) offers the global interface of that name. Connects on its own, waits at most
// a second for the compositor's answer (false when none comes), and disconnects.
bool WaylandCompositorOffers(const char* interface);

}  // namespace platform::gtk
