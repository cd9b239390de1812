#include "menu/frmMenu.h"

#include "menu/frm_Version.h"
#include "platform/App.h"
#include "rgn/mod_RGN_UserFunction.h"

namespace {
platform::FormDesign frmMenuDesign() {
  platform::FormDesign design;
  design.name = L"frmMenu";
  design.caption = L"Form1";
  design.left = 5490;
  design.top = 9570;
  design.clientWidth = 1620;
  design.clientHeight = 75;
  return design;
}
}  // namespace

frmMenu& frmMenu::Instance() {
  static frmMenu form;
  return form;
}

frmMenu::frmMenu()
    : Form(frmMenuDesign()),
      mpop(*this, L"mpop", L"mpop"),
      mhs(*this, L"mhs", L"ﾊｲｽｺｱ", &mpop),
      hs(*this, L"hs", L"0", &mhs),
      sep02(*this, L"sep02", L"-", &mpop),
      mver(*this, L"mver", L"バージョン情報", &mpop, [this] { mver_Click(); }),
      sep001(*this, L"sep001", L"-", &mpop),
      mend(*this, L"mend", L"終了", &mpop, [this] { mend_Click(); }) {}

// Returns when the box has been closed; the game goes on.
void frmMenu::mver_Click() { frm_Version::Instance().ShowModal(); }

// Unloading this form raises its close request, which ends the program; the end
// here is reached only if that unload ever returns.
void frmMenu::mend_Click() {
  Unload();
  platform::App::End();
}

// A close request, whoever makes it: unload every other form, then end at once. The
// game window's own close request asks to unload this form again meanwhile; the
// toolkit ignores that, since this form is already unloading.
void frmMenu::Form_QueryUnload(int& /*cancel*/, int /*unloadMode*/) {
  mod_RGN_UserFunction::UnloadFormsExcept(Name());
  platform::App::End();
}
