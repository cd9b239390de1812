// Tovrel starts with its game window.
#include "game/Form1.h"
#include "platform/App.h"

void platform::App::StartUp() { Form1::Instance().Show(); }
