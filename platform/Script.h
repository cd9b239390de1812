#pragma once
// The five things a test may script: key states, the foreground window, message
// boxes, the end of the program and the random source. Each defaults to the real
// behaviour; a test installs a replacement and Reset() puts the real one back.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Handles.h"

namespace platform::script {

// Answers GetAsyncKeyState in place of the keyboard.
void SetKeyStates(std::function<std::int16_t(int virtualKey)> keyState);

// Answers GetForegroundWindow.
void SetForegroundWindow(std::function<WindowHandle()> foreground);

// Receives the text of every message box instead of showing it; the box counts as
// answered with OK when the function returns.
void SetMessageBoxes(std::function<void(const std::wstring& text)> answer);

// Runs instead of ending the process. It must not return to the program: a test
// throws from it and catches the exception around the code under test.
void SetEnd(std::function<void()> end);

// Supplies the uniform numbers in [0, 1) instead of the seeded generator; seeding
// from the clock then has no effect.
void SetRandomSource(std::function<double()> next);

// Back to the real keyboard, foreground window, message boxes, end and generator.
void Reset();

// What the platform consults; empty functions mean the real behaviour.
struct Hooks {
  std::function<std::int16_t(int)> keyState;
  std::function<WindowHandle()> foreground;
  std::function<void(const std::wstring&)> messageBox;
  std::function<void()> end;
  std::function<double()> random;
};
const Hooks& Current();

}  // namespace platform::script
