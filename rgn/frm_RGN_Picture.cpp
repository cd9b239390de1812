/*
 * Creates one image per bitmap resource in the constructor, so that a lookup only has to load the
 * form and index the array.
 */
#include "rgn/frm_RGN_Picture.h"

#include <string>

#include "platform/Text.h"

frm_RGN_Picture& frm_RGN_Picture::Instance() {
  static frm_RGN_Picture form;
  return form;
}

frm_RGN_Picture::frm_RGN_Picture() : Form(platform::FormDesign{L"frm_RGN_Picture", L"Pictures"}) {
  // The executable carries the pictures as bitmap resources PPICTURE0..PPICTURE8.
  for (int i = 0; i < kPictureCount; ++i) {
    pictures_[i] = std::make_unique<platform::Image>(*this, L"PPICTURE" + platform::ToText(i));
  }
}

const platform::Picture& frm_RGN_Picture::pPicture(int index) {
  Load();
  // none_ is a member, so the returned reference outlives the call.
  if (index < 0 || index >= kPictureCount) return none_;
  return pictures_[index]->GetPicture();
}
