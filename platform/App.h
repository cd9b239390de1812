#pragma once
// The program as a whole: where its settings file lives, its title, the event loop,
// and ending at once.
#include <string>

#include "platform/Handles.h"

namespace platform::App {

// Defined by the program: creates and shows its start-up form. Called once by the
// entry point before the event loop runs.
void StartUp();

// What separates the folders of a path: a backslash on Windows, a slash on Linux.
extern const wchar_t kPathSeparator;

// Where the settings file lives and its name without ".ini": on Windows the
// executable's folder and name (platform/win32/Executable.h); on Linux the folder
// "tovrel" of the user's configuration folder ($XDG_CONFIG_HOME, else ~/.config)
// and "Tovrel".
// The folder may not exist yet; writing the file makes it.
std::wstring SettingsFolder();
std::wstring SettingsName();

// The title of message boxes and of the program.
std::wstring Title();

// Dispatches the events that are pending now, then returns. While a popup menu or
// a modal form is open, keyboard and mouse input stays queued for its own loop.
void DoEvents();

// Runs the event loop until every form has unloaded; returns the exit code.
int Run();

// Ends the program at once: no further event handler runs, no form is asked to
// close, nothing is saved. Scripted in tests (platform/Script.h), where it must not
// return either.
[[noreturn]] void End();

// A hidden window that owns the framed forms, so that they stay out of the taskbar.
WindowHandle OwnerWindow();

}  // namespace platform::App
