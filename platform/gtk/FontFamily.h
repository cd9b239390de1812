#pragma once
// The font family that Pango is asked for on Linux when a label names a face.
#include <string>

namespace platform::gtk {

// The family list for a label whose font names `face`: the installed face that
// fonts::FaceToUse picks, spelled as that font spells its own family, so that the
// font Pango finds describes itself with the very family it was asked for; when
// none of the faces is installed, all of them in order, joined with commas, whose
// generic family at the end always resolves.
std::string PangoFamilies(const std::wstring& face);

}  // namespace platform::gtk
