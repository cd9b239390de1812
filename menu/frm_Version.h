#pragma once
// The version box: the game's icon, title and version over a two-tone rule, a credit
// line below it and an OK button. It is loaded afresh each time it is shown, stays
// above ordinary windows while open and is unloaded when closed.
#include "platform/CommandButton.h"
#include "platform/Form.h"
#include "platform/IconImage.h"
#include "platform/Label.h"
#include "platform/Line.h"

class frm_Version : public platform::Form {
 public:
  static frm_Version& Instance();

  frm_Version();

  // Controls, in drawing order.
  platform::IconImage Image1;     // the game's icon
  platform::Label Label3;         // "Tovrel"
  platform::Label Label2;         // "Version " and the version number
  platform::Line Line1_2;         // the rule: white,
  platform::Line Line1_3;         // dark, 2 pixels, 15 twips lower,
  platform::Line Line1_4;         // and white again on top
  platform::Label Label1;         // the credit line
  platform::CommandButton Command1;  // "OK", the default button

  // Events.
  void Command1_Click();

 protected:
  void Form_Load() override;
};
