#include "tests/StripOnScreen.h"

#include <map>
#include <sstream>
#include <utility>

#include "game/Module1.h"
#include "platform/App.h"
#include "platform/Screen.h"
#include "rgn/frm_RGN_Picture.h"
#include "rgn/mod_RGN_Data.h"
#include "platform/Label.h"
#include "tests/CanvasForm.h"
#include "tests/TestSupport.h"

namespace testing_support {
namespace {

// The strip's layout in pixels: the score panel over the three hand buttons at the
// left, the board row of 16-pixel cells from y 40.
constexpr int kCellPixels = 16;
constexpr int kButtonRowTop = 16;
constexpr int kBoardRowTop = 40;
constexpr int kScorePanel = 0;

// One picture drawn on the strip: the shape (and picture) index, its top-left pixel,
// and what to call it in a message.
struct Drawn {
  int shape;
  int left, top;
  std::string name;
};

std::vector<Drawn> WhatTheGameDraws(const Form1& game) {
  const int originX = platform::Screen::TwipsToPixelsX(game.OriginX);
  const int originY = platform::Screen::TwipsToPixelsY(game.OriginY);
  std::vector<Drawn> drawn;
  for (int i = 0; i <= Module1::kLastCell; ++i) {
    const float code = Module1::ViewRow[i];
    if (code > 0 && code <= Module1::kBurst) {
      drawn.push_back({static_cast<int>(code), originX + i * kCellPixels, originY + kBoardRowTop,
                       "cell " + std::to_string(i) + " (code " +
                           std::to_string(static_cast<int>(code)) + ")"});
    }
  }
  drawn.push_back({kScorePanel, 0, originY, "the score panel"});
  const char* buttons[] = {"the rock button", "the scissors button", "the paper button"};
  for (int b = 0; b < 3; ++b) {
    drawn.push_back({static_cast<int>(Module1::kRock) + b, b * kCellPixels,
                     originY + kButtonRowTop, buttons[b]});
  }
  return drawn;
}

// One pixel of a shape's outline, at its place within the shape's picture, with the
// picture's colour there.
struct OutlinePixel {
  int x, y;
  platform::Color colour;
};

// The catalogue's rectangles of a shape as pixels of its picture; read once per
// shape, since the pictures never change.
const std::vector<OutlinePixel>& Outline(int shape) {
  static std::map<int, std::vector<OutlinePixel>> outlines;
  auto found = outlines.find(shape);
  if (found != outlines.end()) return found->second;
  mod_RGN_Data::EnsureRGNData();
  const auto& entry = mod_RGN_Data::ShapeTable[static_cast<std::size_t>(shape)];
  const platform::Picture& picture = frm_RGN_Picture::Instance().pPicture(shape);
  std::vector<OutlinePixel> pixels;
  for (std::uint32_t r = 0; r < entry.rdh.nCount; ++r) {
    const mod_RGN_Data::RGNRect& rect = entry.rects[r];
    for (int y = rect.top; y < rect.bottom; ++y) {
      for (int x = rect.left; x < rect.right; ++x) pixels.push_back({x, y, PixelAt(picture, x, y)});
    }
  }
  return outlines.emplace(shape, std::move(pixels)).first->second;
}

// What the strip must show, pixel by pixel over the window's client area: the
// picture's colour where a drawn shape's outline lies, and what that shape is.
struct ExpectedStrip {
  int width, height;
  std::vector<const Drawn*> item;  // null outside the outline
  std::vector<platform::Color> colour;
  bool Holds(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * width + x; }
};

ExpectedStrip Expected(const std::vector<Drawn>& drawn, int width, int height) {
  ExpectedStrip strip{width, height, std::vector<const Drawn*>(static_cast<std::size_t>(width) * height),
                      std::vector<platform::Color>(static_cast<std::size_t>(width) * height)};
  for (const Drawn& item : drawn) {
    for (const OutlinePixel& pixel : Outline(item.shape)) {
      const int x = item.left + pixel.x, y = item.top + pixel.y;
      if (!strip.Holds(x, y)) continue;
      strip.item[strip.Index(x, y)] = &item;
      strip.colour[strip.Index(x, y)] = pixel.colour;
    }
  }
  return strip;
}

std::wstring ExpectedCaption(const Form1& game) {
  if (game.PlayMode == PlayModes::Waiting) return L"Click!";
  std::wstring digits = std::to_wstring(game.Score);
  return std::wstring(digits.size() < 6 ? 6 - digits.size() : 0, L'0') + digits;
}

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

std::string Hex(platform::Color colour) {
  std::ostringstream text;
  text << "0x" << std::hex << colour;
  return text.str();
}

}  // namespace

// The screen is read once here: the system makes the screen's device context (with
// a region of its own under Wine) the first time it is asked for and keeps it, so
// that it is there before whoever counts the program's regions starts counting.
StripOnScreen::StripOnScreen(Form1& game) : game_(&game) { ShownOnScreen(game.hwnd()); }

const std::vector<platform::Color>& StripOnScreen::PaintedLabel(const std::wstring& caption) {
  auto found = labels_.find(caption);
  if (found != labels_.end()) return found->second;
  CanvasForm form;
  platform::LabelDesign design = game_->Label1.Design();
  design.caption = caption;
  platform::Label label(form, design);
  form.Load();
  form.SetAutoRedraw(true);
  form.Cls();
  form.PaintPicture(frm_RGN_Picture::Instance().pPicture(kScorePanel), 0, game_->OriginY);
  const platform::DeviceContext dc = form.hdc();
  label.Paint(dc);
  const platform::LabelBox box = label.BoxInPixels();
  std::vector<platform::Color> pixels;
  for (int y = box.top; y < box.bottom; ++y) {
    for (int x = box.left; x < box.right; ++x) pixels.push_back(PixelAt(dc, x, y));
  }
  return labels_.emplace(caption, std::move(pixels)).first->second;
}

std::string StripOnScreen::Mismatch() {
  const Form1& game = *game_;
  const ScreenRect client = ClientArea(game_->hwnd());
  const std::vector<Drawn> drawn = WhatTheGameDraws(game);
  const ExpectedStrip expected = Expected(drawn, client.right, client.bottom);
  std::ostringstream wrong;

  int missing = 0, extra = 0;
  std::vector<bool> inShape(expected.item.size());
  for (const auto& [x, y] : WindowRegionPixels(game_->hwnd())) {
    if (!expected.Holds(x, y) || expected.item[expected.Index(x, y)] == nullptr) {
      ++extra;
    } else {
      inShape[expected.Index(x, y)] = true;
    }
  }
  for (std::size_t i = 0; i < inShape.size(); ++i) {
    if (expected.item[i] != nullptr && !inShape[i]) ++missing;
  }
  if (missing > 0 || extra > 0) {
    wrong << "the window's shape lacks " << missing << " pixels of what the game draws and has "
          << extra << " pixels more; ";
  }

  const ShownImage shown = ShownOnScreen(game_->hwnd());
  if (shown.pixels.empty()) return wrong.str() + "the strip is not on the screen";
  const std::wstring caption = ExpectedCaption(game);
  const std::vector<platform::Color>& label = PaintedLabel(caption);
  const platform::LabelBox box = game_->Label1.BoxInPixels();
  const int boxWidth = box.right - box.left;
  // Wrong pixels by what they belong to, with the first one found.
  std::map<std::string, std::pair<int, std::string>> wrongBy;
  for (int y = 0; y < expected.height; ++y) {
    for (int x = 0; x < expected.width; ++x) {
      const Drawn* item = expected.item[expected.Index(x, y)];
      if (item == nullptr || !shown.Holds(x, y)) continue;
      const bool inLabel = item->shape == kScorePanel && x >= box.left && x < box.right &&
                           y >= box.top && y < box.bottom;
      const platform::Color want =
          inLabel ? label[static_cast<std::size_t>(y - box.top) * boxWidth + (x - box.left)]
                  : expected.colour[expected.Index(x, y)];
      if (shown.At(x, y) == want) continue;
      const std::string name =
          inLabel ? "the score panel's \"" + Narrow(caption) + "\"" : item->name;
      auto& [count, first] = wrongBy[name];
      if (count++ == 0) {
        first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") shows " +
                Hex(shown.At(x, y)) + " for " + Hex(want);
      }
    }
  }
  for (const auto& [name, found] : wrongBy) {
    wrong << name << ": " << found.first << " wrong pixels, first " << found.second << "; ";
  }
  return wrong.str();
}

std::string StripOnScreen::MismatchOnceSettled(std::chrono::milliseconds timeout) {
  HandleQueuedWork();
  std::string wrong = Mismatch();
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (!wrong.empty() && std::chrono::steady_clock::now() < until) {
    PumpMessagesFor(std::chrono::milliseconds(5));
    wrong = Mismatch();
  }
  return wrong;
}

}  // namespace testing_support
