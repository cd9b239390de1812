// The helpers that mean the same on every platform without asking it: the scripted
// seams, whole files, and pumping events through the program's own servicing.
#include "tests/TestSupport.h"

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <thread>

#include "platform/App.h"
#include "platform/Script.h"

namespace testing_support {

// The hooks capture `this`, so the object must stay alive and in place until the destructor's
// Reset takes them out of the platform; that is why copying is deleted.
ScriptedPlatform::ScriptedPlatform() {
  namespace script = platform::script;
  script::SetMessageBoxes([this](const std::wstring& text) { messages.push_back(text); });
  script::SetEnd([this] {
    // Counted before the throw, as nothing after it runs; a test that catches ProgramEnded can
    // still read `ends`.
    ++ends;
    throw ProgramEnded{};
  });
  script::SetKeyStates([this](int key) -> std::int16_t {
    keyQueries.push_back(key);
    const auto found = keys.find(key);
    std::int16_t state = found == keys.end() ? 0 : found->second;
    // Erasing as it answers makes the press show once: a key at kDown that is also in
    // `pressedOnce` answers 0x8001, then 0x8000.
    if (pressedOnce.erase(key) > 0) state |= kPressedSince;
    return state;
  });
  script::SetForegroundWindow([this] { return foreground; });
  // Held by shared_ptr so that copies of the lambda continue one sequence instead of each
  // restarting it.
  auto fallback = std::make_shared<std::mt19937>(12345u);
  script::SetRandomSource([this, fallback] {
    if (!randoms.empty()) {
      const double next = randoms.front();
      randoms.pop_front();
      return next;
    }
    return std::uniform_real_distribution<double>(0.0, 1.0)(*fallback);
  });
}

ScriptedPlatform::~ScriptedPlatform() { platform::script::Reset(); }

CommaDecimalLocale::CommaDecimalLocale() {
  // Copied at once, because the next setlocale call may overwrite the string returned here.
  if (const char* current = std::setlocale(LC_ALL, nullptr)) previous_ = current;
  // A locale that is not installed leaves the current one in force; Active() then answers false,
  // since strtod stops at the comma and gives 1.
  std::setlocale(LC_ALL, kCommaDecimalLocale);
}

CommaDecimalLocale::~CommaDecimalLocale() { std::setlocale(LC_ALL, previous_.c_str()); }

bool CommaDecimalLocale::Active() const { return std::strtod("1,5", nullptr) == 1.5; }

std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::filesystem::path GameSettingsFile() {
  const std::filesystem::path folder(platform::App::SettingsFolder());
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  return folder / (platform::App::SettingsName() + L".ini");
}

int LiveRegionsAndBrushes() { return LiveRegions() + LiveBrushes(); }

platform::Color ShownPixel(platform::WindowHandle window, int x, int y) {
  const ShownImage shown = ShownOnScreen(window);
  // Pixels are 0x00BBGGRR, so the set top byte keeps this value apart even from white.
  return shown.Holds(x, y) ? shown.At(x, y) : 0xFFFFFFFFu;
}

void PumpMessagesFor(std::chrono::milliseconds duration) {
  PumpMessagesUntil([] { return false; }, duration);
}

bool PumpMessagesUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    // Checked after done(), so a condition that already holds succeeds even with a zero timeout.
    if (std::chrono::steady_clock::now() >= until) return false;
    platform::App::DoEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

WindowWorkCounter::Counts WindowWorkCounter::Take() {
  const Counts taken = counts_;
  counts_ = {};
  return taken;
}

}  // namespace testing_support
