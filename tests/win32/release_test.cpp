// The release build a player downloads: the stripped Tovrel.exe that
// `./run.sh --release` packs. test.sh builds it and names it in TOVREL_RELEASE_EXE.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "tests/TestSupport.h"

namespace {

std::filesystem::path ReleaseExe() {
  const char* path = std::getenv("TOVREL_RELEASE_EXE");
  return path != nullptr ? std::filesystem::path(path) : std::filesystem::path();
}

// The DLL names of a PE image's import table, upper-cased.
std::set<std::string> ImportedDlls(const std::string& image) {
  std::set<std::string> dlls;
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image.data());
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(image.data() + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  const auto* sections = IMAGE_FIRST_SECTION(nt);
  auto fileOffset = [&](DWORD rva) -> std::size_t {
    for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i) {
      const IMAGE_SECTION_HEADER& s = sections[i];
      if (rva >= s.VirtualAddress && rva < s.VirtualAddress + s.Misc.VirtualSize) {
        return rva - s.VirtualAddress + s.PointerToRawData;
      }
    }
    return 0;
  };
  const auto* entry =
      reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(image.data() + fileOffset(directory.VirtualAddress));
  for (; entry->Name != 0; ++entry) {
    std::string name(image.data() + fileOffset(entry->Name));
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    dlls.insert(name);
  }
  return dlls;
}

}  // namespace

TEST(Release, IsSmallImportsOnlySystemDllsAndCarriesIconAndVersion) {
  const std::filesystem::path exe = ReleaseExe();
  if (exe.empty()) GTEST_SKIP() << "TOVREL_RELEASE_EXE is not set (./test.sh sets it)";
  ASSERT_TRUE(std::filesystem::exists(exe)) << exe;
  EXPECT_LE(std::filesystem::file_size(exe), 1024u * 1024u);

  // DLLs that every Windows has; msvcrt.dll is the system's own C runtime.
  const std::set<std::string> system{"KERNEL32.DLL", "USER32.DLL", "GDI32.DLL", "MSVCRT.DLL"};
  for (const std::string& dll : ImportedDlls(testing_support::ReadFileBytes(exe))) {
    EXPECT_TRUE(system.count(dll)) << dll << " does not ship with Windows";
  }

  HMODULE image = ::LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(image, nullptr);
  EXPECT_NE(::FindResourceW(image, MAKEINTRESOURCEW(1), RT_GROUP_ICON), nullptr);
  EXPECT_NE(::FindResourceW(image, MAKEINTRESOURCEW(1), RT_VERSION), nullptr);
  ::FreeLibrary(image);
}
