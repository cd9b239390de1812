#pragma once
// The files that the executable carries: the nine pictures (PPICTURE0..PPICTURE8)
// and the icon (ICON1, the icon of resource id 1), compiled in by the build.
#include <cstddef>
#include <string_view>

namespace platform::gtk {

struct EmbeddedFile {
  const char* name;
  const unsigned char* data;
  std::size_t size;
};

// The carried file of that name, or null.
const EmbeddedFile* FindEmbeddedFile(std::string_view name);

// Defined in the generated source.
extern const EmbeddedFile kEmbeddedFiles[];
extern const std::size_t kEmbeddedFileCount;

}  // namespace platform::gtk
