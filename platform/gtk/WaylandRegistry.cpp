// Runs only where a Wayland session is offered, before GTK opens any display: one
// short connection of its own to the compositor, to read the globals its registry
// announces.
#include "platform/gtk/WaylandRegistry.h"

#include <poll.h>
#include <wayland-client.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace platform::gtk {
namespace {

// A compositor that accepts the connection and never answers would keep the game
// from starting at all; one that answers does so in a few milliseconds.
constexpr std::chrono::milliseconds kAnswerTimeout{1000};

struct DisplayDisconnect {
  void operator()(wl_display* display) const { wl_display_disconnect(display); }
};
struct RegistryDestroy {
  void operator()(wl_registry* registry) const { wl_registry_destroy(registry); }
};
struct CallbackDestroy {
  void operator()(wl_callback* callback) const { wl_callback_destroy(callback); }
};

struct Search {
  const char* interface;
  bool offered = false;
  bool answered = false;
};

void NoteGlobal(void* data, wl_registry*, std::uint32_t, const char* interface, std::uint32_t) {
  auto* search = static_cast<Search*>(data);
  if (std::strcmp(interface, search->interface) == 0) search->offered = true;
}

void IgnoreGlobalRemoved(void*, wl_registry*, std::uint32_t) {}

constexpr wl_registry_listener kRegistryListener{&NoteGlobal, &IgnoreGlobalRemoved};

// The compositor answers a sync request after every global it announced for the
// registry asked for before it.
void NoteAnswer(void* data, wl_callback*, std::uint32_t) {
  static_cast<Search*>(data)->answered = true;
}

constexpr wl_callback_listener kSyncListener{&NoteAnswer};

// Reads and dispatches the compositor's events until search is answered or the
// time is up; false when it is not answered.
bool WaitForAnswer(wl_display* display, Search& search) {
  const auto deadline = std::chrono::steady_clock::now() + kAnswerTimeout;
  while (!search.answered) {
    while (wl_display_prepare_read(display) != 0) {
      if (wl_display_dispatch_pending(display) < 0) return false;
    }
    if (search.answered) {
      wl_display_cancel_read(display);
      break;
    }
    wl_display_flush(display);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd fd{wl_display_get_fd(display), POLLIN, 0};
    if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
      wl_display_cancel_read(display);
      return false;
    }
    if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool WaylandCompositorOffers(const char* interface) {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  if (name == nullptr || *name == '\0') return false;
  std::unique_ptr<wl_display, DisplayDisconnect> display(wl_display_connect(name));
  if (display == nullptr) return false;
  Search search{interface};
  std::unique_ptr<wl_registry, RegistryDestroy> registry(wl_display_get_registry(display.get()));
  wl_registry_add_listener(registry.get(), &kRegistryListener, &search);
  std::unique_ptr<wl_callback, CallbackDestroy> sync(wl_display_sync(display.get()));
  wl_callback_add_listener(sync.get(), &kSyncListener, &search);
  return WaitForAnswer(display.get(), search) && search.offered;
}

}  // namespace platform::gtk
