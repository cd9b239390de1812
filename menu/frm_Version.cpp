/*
 * Builds a small modal box from fixed layouts in twips and closes it on OK. Instance makes the
 * form object on first use, and its constructor hands each control its geometry; windows come only
 * with loading, when Form_Load raises the box. The click handler unloads the form, which lets
 * ShowModal return to its caller.
 */
#include "menu/frm_Version.h"

#include <string>
#include <utility>

#include "Version.h"
#include "app/resource.h"
#include "platform/User.h"

namespace {

constexpr int kIconPixels = 32;
// The rule runs from left of the client area to far beyond its right edge.
constexpr double kRuleEnd = 10330;

platform::FormDesign frm_VersionDesign() {
  platform::FormDesign design;
  design.name = L"frm_Version";
  design.caption = L"バージョン情報";
  design.border = platform::BorderStyle::FixedDialog;
  design.showInTaskbar = false;
  design.centerOnScreen = true;
  design.clientWidth = 3945;
  design.clientHeight = 1125;
  design.icon = platform::SharedIcon(IDI_TOVREL, kIconPixels);
  return design;
}

platform::LabelDesign LabelAt(std::wstring caption, double left, double top, double width,
                              double height, platform::Font font = {}) {
  platform::LabelDesign design;
  design.caption = std::move(caption);
  design.left = left;
  design.top = top;
  design.width = width;
  design.height = height;
  design.font = std::move(font);
  return design;
}

// Level line: both ends share y. Positions are twips, but the thickness is in pixels.
platform::LineDesign RuleAt(double x1, double y, platform::Color color, int widthPixels) {
  return platform::LineDesign{x1, y, kRuleEnd, y, color, widthPixels};
}

constexpr platform::Color kWhite = platform::Rgb(0xFF, 0xFF, 0xFF);

}  // namespace

// One object serves every showing; unloading destroys its window, not the object.
frm_Version& frm_Version::Instance() {
  static frm_Version form;
  return form;
}

// Controls register as they are constructed, in the header's member order, so reordering members
// there changes what paints over what. At 15 twips per pixel the white lines lie at 870 / 15 = 58
// and the dark one at 59.
frm_Version::frm_Version()
    : Form(frm_VersionDesign()),
      Image1(*this, {IDI_TOVREL, 180, 240, 480, 480}),
      Label3(*this, LabelAt(L"Tovrel", 720, 240, 2295, 285, {L"ＭＳ Ｐ明朝", 11.25, true, 128})),
      Label2(*this, LabelAt(L"Version " TOVREL_VERSION_TEXT, 1515, 525, 1515, 285,
                            {L"Times New Roman", 9.75, true})),
      Line1_2(*this, RuleAt(-135, 870, kWhite, 1)),
      Line1_3(*this, RuleAt(-45, 885, platform::kWindowTextColor, 2)),
      Line1_4(*this, RuleAt(-60, 870, kWhite, 1)),
      Label1(*this, LabelAt(L"Rock-paper-scissors strip", 780, 930, 2775, 225)),
      Command1(*this, {L"OK", 3075, 120, 795, 345, true}, [this] { Command1_Click(); }) {}

// Above every ordinary window while open; if this fails the box simply is not.
void frm_Version::Form_Load() { platform::user::SetWindowPosTopmost(hwnd()); }

// Enter arrives here too, since Command1 is the default button.
void frm_Version::Command1_Click() { Unload(); }
