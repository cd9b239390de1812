// The entry point of tovrel: opens the display, starts the program's start-up form
// and runs the event loop until every form has unloaded.
#include "platform/App.h"
#include "platform/gtk/Loop.h"
#include "platform/gtk/NoGl.h"

int main(int argc, char** argv) {
  {
    const platform::gtk::NoGlProbe noGl;
    if (!platform::gtk::Start(&argc, &argv)) return 1;
  }
  platform::App::StartUp();
  return platform::App::Run();
}
