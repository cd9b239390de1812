#pragma once
// Which face a label's caption is drawn in. The faces the game names are Japanese
// Windows faces that many systems lack; a face that is missing gives way to the
// first installed of its stand-ins, then to the first installed of the Japanese
// faces that stand in for any other face (every caption may be Japanese), and when
// none of them is installed, to the system's message font. Each platform lists its
// own stand-ins and says what is installed.
#include <functional>
#include <string>
#include <vector>

namespace platform::fonts {

// The stand-ins of one named face, best first.
struct StandIns {
  std::wstring face;
  std::vector<std::wstring> faces;
};

struct StandInTable {
  std::vector<StandIns> byFace;
  std::vector<std::wstring> anyFace;  // for every face, after its own stand-ins
};

// The named face and then the faces that may take its place, best first, each once.
std::vector<std::wstring> FacesInOrder(const std::wstring& face, const StandInTable& table);

// The first of FacesInOrder that `installed` answers true for; empty when none is,
// and the caller draws in the system's message font.
std::wstring FaceToUse(const std::wstring& face, const StandInTable& table,
                       const std::function<bool(const std::wstring&)>& installed);

// By the platform: its stand-ins, made once.
const StandInTable& PlatformStandIns();

}  // namespace platform::fonts
