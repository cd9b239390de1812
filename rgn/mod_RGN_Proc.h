#pragma once
// The shaped-window library's work: the region canvas, the twip/pixel conversions,
// the settings file, keyboard polling and unloading forms.
// The rest of the program calls these through mod_RGN_UserFunction.
//
// Canvas protocol: BeginRGNCanvas once for a layout, then for every redraw one
// DrawRGNShape per shape followed by one ApplyRGNCanvas. The canvas form's Tag holds
// "<handle of the region gathered so far>,<mode>" ("0,1" when fresh); the library
// keeps it in that form. Mode 1 paints each shape's picture clipped to the shape,
// mode 2 also fills the shape with one colour, any other mode paints nothing.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/Form.h"
#include "platform/Handles.h"
#include "platform/Profile.h"

namespace mod_RGN_Proc {

// --- Canvas -------------------------------------------------------------------

// Fills the catalogue on first use, sets the Tag to "0,<mode>", moves the canvas to
// 0, 0, turns on AutoRedraw, sizes it (width −1: the screen's width; height −1:
// WorkAreaHeight) and clears it. Sizes in twips.
void BeginRGNCanvas(platform::Form& canvas, double mode, double width, double height);

// Snaps x and y (twips, written back) to whole pixels, unites the shape's outline
// at that place with the canvas's gathered region and, in modes 1 and 2, paints
// its picture (clearing the canvas first when nothing was gathered yet). In mode 2
// it then fills the shape with colour, or with the canvas's BackColor when no
// colour is given. A shape that cannot be made into a region ends the program.
void DrawRGNShape(double shape, platform::Form& canvas, double& x, double& y,
                  std::optional<double> colour = std::nullopt);

// Makes the gathered region the canvas window's shape (the window then owns it;
// no region gives back the full rectangle), resets the Tag's handle field to 0 and
// dispatches pending events once before returning.
void ApplyRGNCanvas(platform::Form& canvas);

// --- Conversions ------------------------------------------------------------------

// Height of the primary screen's work area (the screen less a bottom taskbar) in
// twips: the caption and full-screen client heights, or the work area's bottom edge
// where that lies higher.
std::int32_t WorkAreaHeight();
// The left edge of the primary screen's work area in twips: 0 unless a taskbar,
// panel or dock takes space along the screen's left edge.
std::int32_t WorkAreaLeft();
std::int32_t PixelToTwipX(double pixels);
std::int32_t PixelToTwipY(double pixels);
std::int32_t TwipToPixelX(double twips);
std::int32_t TwipToPixelY(double twips);

// --- Settings file ----------------------------------------------------------------

// <folder><separator><base name>.ini, with no second separator after a folder
// ending in one.
std::wstring SettingsFilePath(const std::wstring& folder, const std::wstring& baseName);

// The value of key in section of the ini file at path: at most 510 characters,
// leading and trailing blanks removed; empty text when there is none.
std::wstring ReadIniFile(const std::wstring& path, const std::wstring& section,
                         const std::wstring& key);

// Creates or replaces the entry; false when the file could not be written.
bool WriteIniFile(const std::wstring& path, const std::wstring& section,
                  const std::wstring& key, const std::wstring& value);

// The settings file: on Windows beside the executable, named after it; on Linux
// Tovrel.ini in the user's configuration folder (platform::App::SettingsFolder).
std::wstring SettingsFile();

// The same for the settings file (SettingsFile), whose path is built afresh on
// every call.
std::wstring ReadIniValue(const std::wstring& section, const std::wstring& key);
bool WriteIniValue(const std::wstring& section, const std::wstring& key,
                   const std::wstring& value);

// Stores value in the settings file unless `keeps`, given the entry's text as
// ReadIniValue would read it at that moment, says the entry stays. No other copy of
// the game stores in between, so a better value stored meanwhile is never lost.
platform::profile::StoreResult WriteIniValueUnlessKept(
    const std::wstring& section, const std::wstring& key, const std::wstring& value,
    const std::function<bool(const std::wstring& stored)>& keeps);

// --- Keyboard -------------------------------------------------------------------

// True when the space bar is down or was pressed since the previous poll.
bool SpaceKeyDown();

// The arrow keys as a numeric-keypad digit: 8 up, 6 right, 2 down, 4 left, 9, 7, 3,
// 1 for two keys held together, 0 for none.
std::int32_t ArrowDirection();

// --- Forms -----------------------------------------------------------------------

// Unloads every loaded form whose Name differs from name (each raising its own
// QueryUnload), walking a copy of the list of loaded forms.
void UnloadFormsExcept(const std::wstring& name);

}  // namespace mod_RGN_Proc
