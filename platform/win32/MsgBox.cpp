#include "platform/MsgBox.h"

#include "platform/App.h"
#include "platform/Handlers.h"
#include "platform/Script.h"
#include "platform/win32/DueTimers.h"
#include "platform/win32/FormNative.h"

namespace platform {

void MsgBox(const std::wstring& text, MsgBoxIcon icon) {
  // The box's own loop runs until it closes: what the strip shows by now is
  // composed first.
  RethrowKept();
  FormEvents::ComposePending();
  if (const auto& scripted = script::Current().messageBox) {
    scripted(text);
    return;
  }
  UINT style = MB_OK | MB_TASKMODAL | MB_SETFOREGROUND;
  if (icon == MsgBoxIcon::Exclamation) style |= MB_ICONEXCLAMATION;
  const win32::SystemLoopScope systemLoop;  // the timers tick in the box's loop
  ::MessageBoxW(nullptr, text.c_str(), App::Title().c_str(), style);
  RethrowKept();
}

}  // namespace platform
