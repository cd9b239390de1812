#pragma once
// What the player sees of a game, checked against the game's state: the strip's
// window as the window system shows it (its shape and the screen's pixels, never the
// program's own surfaces) must be the outline of what the rows and the widgets draw,
// every board cell must show the picture of its code, and the score panel the score.
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "game/Form1.h"
#include "platform/Handles.h"

namespace testing_support {

class StripOnScreen {
 public:
  explicit StripOnScreen(Form1& game);
  StripOnScreen(const StripOnScreen&) = delete;
  StripOnScreen& operator=(const StripOnScreen&) = delete;

  // Follows another game window (a new game after a lost one).
  void Watch(Form1& game) { game_ = &game; }

  // What the screen shows wrong now; empty when it shows the game as it stands.
  std::string Mismatch();

  // The same once the window system has caught up: events are serviced until the
  // screen shows the game or timeout has passed. Nothing but the window system's
  // own work runs meanwhile (no tick, no input), so a frame that never reaches the
  // screen stays wrong.
  std::string MismatchOnceSettled(std::chrono::milliseconds timeout = std::chrono::seconds(2));

  // Lets go of the label's pictures made so far (one for each score seen), so that
  // a count of the program's memory leaves out this check's own.
  void ForgetPaintedLabels() { labels_.clear(); }

 private:
  // The label's pixels over the score panel as a label like the game's paints them
  // with this caption, row by row over its box; made once per caption on a hidden
  // form of its own (a lost game unloads every other form).
  const std::vector<platform::Color>& PaintedLabel(const std::wstring& caption);

  Form1* game_;
  std::map<std::wstring, std::vector<platform::Color>> labels_;
};

}  // namespace testing_support
