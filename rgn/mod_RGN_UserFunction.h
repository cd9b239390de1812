/*
 * Forwards calls to mod_RGN_Proc through inline functions that hold no state and hand results back
 * unchanged. What one canvas call leaves for the next travels in the canvas form itself, so Begin,
 * Draw and Apply must all be given the same form. Both namespaces use the same function names, so
 * every inner call needs its mod_RGN_Proc qualifier: without it, a wrapper would find itself first
 * and recurse.
 */
#pragma once
// The shaped-window library's public entry points. Each passes its arguments, in
// the same order, to the operation of mod_RGN_Proc that does the work.
#include "rgn/mod_RGN_Proc.h"

namespace mod_RGN_UserFunction {

// A width or height of −1 goes through as it is; the library turns it into a real size.
inline void BeginRGNCanvas(platform::Form& canvas, double mode, double width, double height) {
  mod_RGN_Proc::BeginRGNCanvas(canvas, mode, width, height);
}
// x and y stay references so that the snapped position reaches the caller's own variables, which
// therefore must be modifiable doubles. The default colour is repeated here because a wrapper does
// not inherit default arguments.
inline void DrawRGNShape(double shape, platform::Form& canvas, double& x, double& y,
                         std::optional<double> colour = std::nullopt) {
  mod_RGN_Proc::DrawRGNShape(shape, canvas, x, y, colour);
}
inline void ApplyRGNCanvas(platform::Form& canvas) { mod_RGN_Proc::ApplyRGNCanvas(canvas); }

inline std::int32_t WorkAreaHeight() { return mod_RGN_Proc::WorkAreaHeight(); }
inline std::int32_t WorkAreaLeft() { return mod_RGN_Proc::WorkAreaLeft(); }
inline std::int32_t PixelToTwipX(double pixels) { return mod_RGN_Proc::PixelToTwipX(pixels); }
inline std::int32_t PixelToTwipY(double pixels) { return mod_RGN_Proc::PixelToTwipY(pixels); }
inline std::int32_t TwipToPixelX(double twips) { return mod_RGN_Proc::TwipToPixelX(twips); }
inline std::int32_t TwipToPixelY(double twips) { return mod_RGN_Proc::TwipToPixelY(twips); }

inline std::wstring SettingsFile() { return mod_RGN_Proc::SettingsFile(); }
inline std::wstring ReadIniValue(const std::wstring& section, const std::wstring& key) {
  return mod_RGN_Proc::ReadIniValue(section, key);
}
inline bool WriteIniValue(const std::wstring& section, const std::wstring& key,
                          const std::wstring& value) {
  return mod_RGN_Proc::WriteIniValue(section, key, value);
}
// The caller's keeps is passed by reference and runs inside the library's store operation, not
// here.
inline platform::profile::StoreResult WriteIniValueUnlessKept(
    const std::wstring& section, const std::wstring& key, const std::wstring& value,
    const std::function<bool(const std::wstring& stored)>& keeps) {
  return mod_RGN_Proc::WriteIniValueUnlessKept(section, key, value, keeps);
}
// The answer depends on when the last poll was made, so keep the result if it is needed twice.
inline bool SpaceKeyDown() { return mod_RGN_Proc::SpaceKeyDown(); }
inline std::int32_t ArrowDirection() { return mod_RGN_Proc::ArrowDirection(); }
inline void UnloadFormsExcept(const std::wstring& name) { mod_RGN_Proc::UnloadFormsExcept(name); }

}  // namespace mod_RGN_UserFunction
