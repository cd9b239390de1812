#pragma once
// Asking the processor for memory ahead of reading it, a cache line at a time and
// each line on its own, so that the lines' misses overlap instead of each waiting
// for the one before. A hint only: nothing is read or changed through it.
#include <cstddef>

namespace platform::gtk {

enum class PrefetchFor { Reading = 0, Writing = 1 };

// Every cache line that holds one of the byteCount bytes from data.
template <PrefetchFor kFor = PrefetchFor::Reading>
void PrefetchBytes(const void* data, std::size_t byteCount) {
  constexpr std::size_t kLine = 64;
  const auto* from = static_cast<const unsigned char*>(data);
  for (std::size_t at = 0; at < byteCount; at += kLine) {
    __builtin_prefetch(from + at, static_cast<int>(kFor));
  }
  if (byteCount > 0) __builtin_prefetch(from + byteCount - 1, static_cast<int>(kFor));
}

}  // namespace platform::gtk
