// Times the Linux profile functions on a settings file of about 10 MB (the entry
// at its end, the worst place) and prints the figures; it checks nothing.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Profile.h"

namespace fs = std::filesystem;

namespace {

// Measures the mean time of reading and of rewriting one entry behind a long run of filler in a
// temporary settings file. The folder is made first and removed at the end; without it the program
// returns 1.
double Milliseconds(std::chrono::steady_clock::duration elapsed) {
  return std::chrono::duration<double, std::milli>(elapsed).count();
}

// Work receives the round's number; the result is the mean per call, loop included.
template <typename Work>
double Time(int rounds, Work work) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) work(i);
  return Milliseconds(std::chrono::steady_clock::now() - start) / rounds;
}

}  // namespace

int main() {
  std::string pattern = (fs::temp_directory_path() / "tovrel_profile_bench_XXXXXX").string();
  // mkdtemp writes the chosen name over the X's, so pattern names the real folder from here on.
  if (!::mkdtemp(pattern.data())) return 1;
  const fs::path file = fs::path(pattern) / "Tovrel.ini";
  std::string text = "[LOG]\r\n";
  // Lines take 95 to 100 bytes as the number grows, so about 101,000 entries are made.
  for (int i = 0; text.size() < 10'000'000; ++i) {
    text += 'E';
    text += std::to_string(i);
    text += '=';
    text.append(90, 'a');
    text += "\r\n";
  }
  text += "[DATA]\r\nHIGHSCORE=1\r\n";
  // Binary mode keeps the line ends as written. The unnamed stream closes with this statement, so
  // the file is complete before the first read.
  std::ofstream(file, std::ios::binary) << text;

  constexpr int kRounds = 20;
  std::wstring buffer(512, L' ');
  const double read = Time(kRounds, [&](int) {
    platform::profile::ReadProfileValue(L"DATA", L"HIGHSCORE", buffer, 511, file.wstring());
  });
  // Each round writes another value, 1000 to 1019, so no call finds its value already there.
  const double write = Time(kRounds, [&](int i) {
    platform::profile::WriteProfileValue(L"DATA", L"HIGHSCORE", std::to_wstring(1000 + i),
                                         file.wstring());
  });
  std::printf("file of %.1f MB, entry at the end, %d rounds\n", text.size() / 1e6, kRounds);
  std::printf("read:  %.2f ms per call\n", read);
  std::printf("write: %.2f ms per call (temporary file, fsync, rename)\n", write);
  fs::remove_all(pattern);
  return 0;
}
