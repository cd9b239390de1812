#pragma once
// Modal message boxes with an OK button and the program's title.
#include <string>

namespace platform {

enum class MsgBoxIcon { None, Exclamation };

// Shows text and waits until the user closes the box. Every window of the program
// is disabled meanwhile. Scripted in tests (platform/Script.h).
void MsgBox(const std::wstring& text, MsgBoxIcon icon = MsgBoxIcon::None);

}  // namespace platform
