#pragma once
// The executable's own folder and name on Windows, where the settings file lives
// beside it and is named after it.
#include <string>

namespace platform::App {

// The executable's folder, without a trailing separator except for a drive's root
// ("C:\"), and its file name without the extension.
std::wstring Path();
std::wstring EXEName();

}  // namespace platform::App
