#pragma once
// The hidden form that holds the nine pictures of the shape catalogue, pPicture(0)
// to pPicture(8): picture i paints shape i. It loads, hidden, the first time a
// picture is asked for and stays loaded.
#include <array>
#include <memory>

#include "platform/Form.h"
#include "platform/Picture.h"

class frm_RGN_Picture : public platform::Form {
 public:
  static constexpr int kPictureCount = 9;

  static frm_RGN_Picture& Instance();

  frm_RGN_Picture();

  // Loads the form first. An index outside 0..8 gives an empty picture.
  const platform::Picture& pPicture(int index);

 private:
  std::array<std::unique_ptr<platform::Image>, kPictureCount> pictures_;
  platform::Picture none_;
};
