// What the program is called on every platform.
#include "platform/App.h"

namespace platform::App {

std::wstring Title() { return L"Tovrel"; }

}  // namespace platform::App
