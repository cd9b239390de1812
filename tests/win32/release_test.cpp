// The release build a player downloads: the stripped Tovrel.exe that
// `./run.sh --release` packs. test.sh builds it and names it in TOVREL_RELEASE_EXE.
// What Windows reads from it without running it is asked of the system itself: the
// icon group, the activation context its manifest makes, its version resource.
#include <gtest/gtest.h>

#include <windows.h>
#include <imagehlp.h>

#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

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

// The images of an .ico file, each as the bytes of its RT_ICON resource.
std::vector<std::string> IcoImages(const std::string& ico) {
  const auto word = [&](std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(ico[at]) |
                                 static_cast<unsigned char>(ico[at + 1]) << 8);
  };
  std::vector<std::string> images;
  for (unsigned i = 0; i < word(4); ++i) {
    const std::size_t entry = 6 + 16 * i;
    const std::size_t size = word(entry + 8) | word(entry + 10) << 16;
    const std::size_t offset = word(entry + 12) | word(entry + 14) << 16;
    images.push_back(ico.substr(offset, size));
  }
  return images;
}

std::string ResourceBytes(HMODULE module, LPCWSTR name, LPCWSTR type) {
  HRSRC found = ::FindResourceW(module, name, type);
  if (found == nullptr) return {};
  const auto* data = static_cast<const char*>(::LockResource(::LoadResource(module, found)));
  return std::string(data, ::SizeofResource(module, found));
}

#pragma pack(push, 2)
struct GroupIconEntry {  // an entry of RT_GROUP_ICON: an icon directory entry by id
  BYTE width, height, colours, reserved;
  WORD planes, bitCount;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

// The activation context that Windows makes from an executable's manifest, as it
// does when it starts the program.
class ManifestContext {
 public:
  explicit ManifestContext(const std::wstring& exe) {
    ACTCTXW request{};
    request.cbSize = sizeof(request);
    request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.lpSource = exe.c_str();
    request.lpResourceName = MAKEINTRESOURCEW(1);
    context_ = ::CreateActCtxW(&request);
  }
  ~ManifestContext() {
    if (context_ != INVALID_HANDLE_VALUE) ::ReleaseActCtx(context_);
  }
  ManifestContext(const ManifestContext&) = delete;
  ManifestContext& operator=(const ManifestContext&) = delete;

  bool Made() const { return context_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return context_; }

  // What the system says of the context, as raw bytes.
  std::string Query(ACTIVATION_CONTEXT_INFO_CLASS what) const {
    SIZE_T needed = 0;
    ::QueryActCtxW(0, context_, nullptr, what, nullptr, 0, &needed);
    std::string bytes(needed, '\0');
    if (needed == 0 || !::QueryActCtxW(0, context_, nullptr, what, bytes.data(), needed, &needed)) {
      return {};
    }
    return bytes;
  }

 private:
  HANDLE context_ = INVALID_HANDLE_VALUE;
};

std::string GuidBytes(const GUID& guid) {
  return std::string(reinterpret_cast<const char*>(&guid), sizeof(guid));
}

// Where the common controls that a program gets in the given context come from,
// in lower case.
std::wstring CommonControlsPath(HANDLE context) {
  ULONG_PTR cookie = 0;
  if (!::ActivateActCtx(context, &cookie)) return {};
  wchar_t path[MAX_PATH] = {};
  if (HMODULE comctl = ::LoadLibraryW(L"comctl32.dll")) {
    ::GetModuleFileNameW(comctl, path, MAX_PATH);
    ::FreeLibrary(comctl);
  }
  ::DeactivateActCtx(0, cookie);
  std::wstring lower(path);
  std::transform(lower.begin(), lower.end(), lower.begin(), ::towlower);
  return lower;
}

// The Copyright field of the Debian package's copyright file.
std::string DebianCopyright() {
  const std::string text = testing_support::ReadFileBytes(TOVREL_DEBIAN_COPYRIGHT_FILE);
  const std::string field = "\nCopyright: ";
  const std::size_t at = text.find(field);
  if (at == std::string::npos) return {};
  const std::size_t start = at + field.size();
  return text.substr(start, text.find('\n', start) - start);
}

}  // namespace

TEST(Release, IsSmallImportsOnlySystemDllsAndCarriesIconAndVersion) {
  const std::filesystem::path exe = ReleaseExe();
  if (exe.empty()) GTEST_SKIP() << "TOVREL_RELEASE_EXE is not set (./test.sh sets it)";
  ASSERT_TRUE(std::filesystem::exists(exe)) << exe;
  EXPECT_LE(std::filesystem::file_size(exe), 1024u * 1024u);

  // DLLs that every Windows has; msvcrt.dll is the system's own C runtime.
  const std::set<std::string> system{"KERNEL32.DLL", "USER32.DLL", "GDI32.DLL", "ADVAPI32.DLL",
                                     "MSVCRT.DLL"};
  for (const std::string& dll : ImportedDlls(testing_support::ReadFileBytes(exe))) {
    EXPECT_TRUE(system.count(dll)) << dll << " does not ship with Windows";
  }

  HMODULE image = ::LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(image, nullptr);
  EXPECT_NE(::FindResourceW(image, MAKEINTRESOURCEW(1), RT_GROUP_ICON), nullptr);
  EXPECT_NE(::FindResourceW(image, MAKEINTRESOURCEW(1), RT_VERSION), nullptr);
  ::FreeLibrary(image);
}

// The packing sets the link time in the header; the header's checksum is then the
// file's, as the system computes it.
TEST(Release, HeaderChecksumIsTheFilesOwn) {
  const std::filesystem::path exe = ReleaseExe();
  if (exe.empty()) GTEST_SKIP() << "TOVREL_RELEASE_EXE is not set (./test.sh sets it)";
  DWORD inHeader = 0, computed = 0;
  ASSERT_EQ(::MapFileAndCheckSumW(exe.c_str(), &inHeader, &computed), CHECKSUM_SUCCESS);
  EXPECT_EQ(inHeader, computed);
}

// 16, 32, 48 and 256 pixels, each the icon file's own image; the large one PNG.
TEST(Release, IconHoldsEveryImageOfTheIconFile) {
  const std::filesystem::path exe = ReleaseExe();
  if (exe.empty()) GTEST_SKIP() << "TOVREL_RELEASE_EXE is not set (./test.sh sets it)";
  const std::vector<std::string> fileImages =
      IcoImages(testing_support::ReadFileBytes(TOVREL_ICON_FILE));
  HMODULE image = ::LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(image, nullptr);
  const std::string group = ResourceBytes(image, MAKEINTRESOURCEW(1), RT_GROUP_ICON);
  ASSERT_GE(group.size(), 6u);
  const auto count = static_cast<std::size_t>(static_cast<unsigned char>(group[4]));
  ASSERT_EQ(group.size(), 6 + count * sizeof(GroupIconEntry));
  std::vector<int> sides;
  for (std::size_t i = 0; i < count; ++i) {
    GroupIconEntry entry{};
    std::copy_n(group.data() + 6 + i * sizeof(entry), sizeof(entry), reinterpret_cast<char*>(&entry));
    const int side = entry.width == 0 ? 256 : entry.width;
    sides.push_back(side);
    SCOPED_TRACE(side);
    const std::string icon = ResourceBytes(image, MAKEINTRESOURCEW(entry.id), RT_ICON);
    EXPECT_TRUE(std::find(fileImages.begin(), fileImages.end(), icon) != fileImages.end())
        << "not an image of the icon file";
    EXPECT_EQ(icon.compare(0, 4, "\x89PNG") == 0, side == 256) << "only the large image is PNG";
  }
  ::FreeLibrary(image);
  std::sort(sides.begin(), sides.end());
  EXPECT_EQ(sides, (std::vector<int>{16, 32, 48, 256}));
}

// The context Windows makes from the manifest: Windows 7 to 11 known, the rights of
// whoever starts it, and version 6 of the common controls.
TEST(Release, ManifestDeclaresSystemsRightsAndCommonControls) {
  const std::filesystem::path exe = ReleaseExe();
  if (exe.empty()) GTEST_SKIP() << "TOVREL_RELEASE_EXE is not set (./test.sh sets it)";
  const ManifestContext context(exe.wstring());
  ASSERT_TRUE(context.Made()) << "the manifest does not parse, error " << ::GetLastError();

  const std::string systems = context.Query(CompatibilityInformationInActivationContext);
  const struct {
    const char* name;
    GUID id;
  } known[] = {
      {"Windows 7", {0x35138b9a, 0x5d96, 0x4fbd, {0x8e, 0x2d, 0xa2, 0x44, 0x02, 0x25, 0xf9, 0x3a}}},
      {"Windows 8", {0x4a2f28e3, 0x53b9, 0x4441, {0xba, 0x9c, 0xd6, 0x9d, 0x4a, 0x4a, 0x6e, 0x38}}},
      {"Windows 8.1", {0x1f676c76, 0x80e1, 0x4239, {0x95, 0xbb, 0x83, 0xd0, 0xf6, 0xd0, 0xda, 0x78}}},
      {"Windows 10 and 11", {0x8e0f7a12, 0xbfb3, 0x4fe8, {0xb9, 0xa5, 0x48, 0xfd, 0x50, 0xa1, 0x5a, 0x9a}}},
  };
  for (const auto& system : known) {
    EXPECT_NE(systems.find(GuidBytes(system.id)), std::string::npos) << system.name << " is not declared";
  }

  const std::string runLevel = context.Query(RunlevelInformationInActivationContext);
  ASSERT_EQ(runLevel.size(), sizeof(ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION));
  const auto* level = reinterpret_cast<const ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION*>(runLevel.data());
  EXPECT_EQ(level->RunLevel, ACTCTX_RUN_LEVEL_AS_INVOKER);
  EXPECT_EQ(level->UiAccess, 0u);

  // Version 6 lives in a side-by-side assembly of its own; the system folder holds 5.
  const std::wstring comctl = CommonControlsPath(context.get());
  EXPECT_NE(comctl.find(L"microsoft.windows.common-controls_"), std::wstring::npos) << comctl;
  EXPECT_NE(comctl.find(L"_6.0."), std::wstring::npos) << comctl;

  HMODULE image = ::LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(image, nullptr);
  const std::string manifest = ResourceBytes(image, MAKEINTRESOURCEW(1), RT_MANIFEST);
  ::FreeLibrary(image);
  EXPECT_NE(manifest.find("name=\"Tovrel\" version=\"" TOVREL_VERSION ".0\""), std::string::npos)
      << "the program's own identity carries another version";
}

// The version from the build and the copyright notice of the Debian package.
TEST(Release, VersionResourceCarriesTheVersionAndTheDebianCopyright) {
  const std::filesystem::path exe = ReleaseExe();
  if (exe.empty()) GTEST_SKIP() << "TOVREL_RELEASE_EXE is not set (./test.sh sets it)";
  DWORD ignored = 0;
  std::vector<char> info(::GetFileVersionInfoSizeW(exe.c_str(), &ignored));
  ASSERT_FALSE(info.empty());
  ASSERT_TRUE(::GetFileVersionInfoW(exe.c_str(), 0, static_cast<DWORD>(info.size()), info.data()));
  const auto text = [&](const char* key) {
    char* value = nullptr;
    UINT size = 0;
    const std::string path = std::string("\\StringFileInfo\\041104B0\\") + key;
    if (!::VerQueryValueA(info.data(), path.c_str(), reinterpret_cast<void**>(&value), &size)) {
      return std::string();
    }
    return std::string(value);
  };
  EXPECT_EQ(text("FileVersion"), TOVREL_VERSION);
  EXPECT_EQ(text("ProductVersion"), TOVREL_VERSION);
  const std::string copyright = DebianCopyright();
  ASSERT_FALSE(copyright.empty()) << "no Copyright field in " << TOVREL_DEBIAN_COPYRIGHT_FILE;
  EXPECT_EQ(text("LegalCopyright"), "Copyright (C) " + copyright);
  // The holder: the notice without its years.
  EXPECT_EQ(text("CompanyName"), copyright.substr(copyright.find(' ') + 1));
}
