// The order in which faces stand in for a missing one; the platforms' own lists are
// in their Label.cpp.
#include "platform/FontFace.h"

#include <algorithm>

namespace platform::fonts {
namespace {

void AddOnce(std::vector<std::wstring>& faces, const std::wstring& face) {
  if (std::find(faces.begin(), faces.end(), face) == faces.end()) faces.push_back(face);
}

}  // namespace

std::vector<std::wstring> FacesInOrder(const std::wstring& face, const StandInTable& table) {
  std::vector<std::wstring> faces{face};
  for (const StandIns& entry : table.byFace) {
    if (entry.face != face) continue;
    for (const std::wstring& standIn : entry.faces) AddOnce(faces, standIn);
  }
  for (const std::wstring& standIn : table.anyFace) AddOnce(faces, standIn);
  return faces;
}

std::wstring FaceToUse(const std::wstring& face, const StandInTable& table,
                       const std::function<bool(const std::wstring&)>& installed) {
  for (const std::wstring& candidate : FacesInOrder(face, table)) {
    if (installed(candidate)) return candidate;
  }
  return {};
}

}  // namespace platform::fonts
