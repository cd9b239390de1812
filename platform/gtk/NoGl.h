#pragma once
// The display opened without GL: the program draws with cairo alone.

namespace platform::gtk {

// While one of these lives, GDK opens the display without probing the GL driver
// (GDK_GL=disable), unless the user chose GDK_GL already. GDK loads the driver
// only to prefer the visuals that suit GL, which nothing here uses, and loading
// it is much of what opening the display costs. Made around Start; on its end the
// variable is as it was, so nothing started later inherits it.
class NoGlProbe {
 public:
  NoGlProbe();
  ~NoGlProbe();
  NoGlProbe(const NoGlProbe&) = delete;
  NoGlProbe& operator=(const NoGlProbe&) = delete;

 private:
  bool set_;
};

}  // namespace platform::gtk
