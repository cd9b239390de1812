// The entry point of Tovrel.exe: starts the program's start-up form and runs the
// event loop until every form has unloaded.
#include "platform/App.h"
#include "platform/win32/Native.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  platform::App::StartUp();
  return platform::App::Run();
}
