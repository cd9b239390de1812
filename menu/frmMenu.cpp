#include "menu/frmMenu.h"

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
      mver(*this, L"mver", L"バージョン情報", &mpop),
      sep001(*this, L"sep001", L"-", &mpop),
      mend(*this, L"mend", L"終了", &mpop) {}
