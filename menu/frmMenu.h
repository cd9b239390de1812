#pragma once
// The hidden form that carries the game window's popup menu: the high score under
// "ﾊｲｽｺｱ", the version box and the exit command. It loads, hidden, when one of its
// items is first touched and is never shown.
#include "platform/Form.h"
#include "platform/Menu.h"

class frmMenu : public platform::Form {
 public:
  static frmMenu& Instance();

  frmMenu();

  platform::MenuItem mpop;    // the popup menu itself; its caption is never shown
  platform::MenuItem mhs;     // "ﾊｲｽｺｱ"
  platform::MenuItem hs;      // the stored high score; choosing it does nothing
  platform::MenuItem sep02;
  platform::MenuItem mver;    // "バージョン情報"
  platform::MenuItem sep001;
  platform::MenuItem mend;    // "終了"

  // Events.
  void mver_Click();
  void mend_Click();

 protected:
  void Form_QueryUnload(int& cancel, int unloadMode) override;
};
