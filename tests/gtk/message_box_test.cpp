// Real message boxes on the display, answered every way a player answers one: Esc,
// Enter, a click on OK and the window manager's close button. Each way closes the
// box once, leaves nothing of it behind, and makes GTK complain of nothing on
// stderr; the box is named by its title for screen readers, and a box for a path
// of thousands of characters still fits the screen with its OK button on it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/App.h"
#include "platform/MsgBox.h"
#include "platform/gtk/Native.h"
#include "platform/gtk/Utf8.h"
#include "tests/TestSupport.h"

namespace {

using namespace std::chrono_literals;
using platform::MsgBoxIcon;

// What this process writes to stderr while the object lives, GTK's warnings and
// criticals among them; put back to the terminal at the end.
class StderrCapture {
 public:
  StderrCapture() : file_(std::tmpfile()), saved_(::dup(2)) {
    std::fflush(stderr);
    ::dup2(::fileno(file_), 2);
  }
  ~StderrCapture() {
    Restore();
    std::fclose(file_);
  }
  // Everything written so far; stderr goes to the terminal again from here on.
  std::string Text() {
    Restore();
    std::string text;
    std::rewind(file_);
    for (int c; (c = std::fgetc(file_)) != EOF;) text.push_back(static_cast<char>(c));
    return text;
  }

 private:
  void Restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
    saved_ = -1;
  }
  std::FILE* file_;
  int saved_;
};

// Every message box of the program, shown or not.
std::vector<GtkWidget*> MessageBoxes() {
  std::vector<GtkWidget*> boxes;
  GList* windows = gtk_window_list_toplevels();
  for (GList* window = windows; window != nullptr; window = window->next) {
    if (GTK_IS_MESSAGE_DIALOG(window->data)) boxes.push_back(GTK_WIDGET(window->data));
  }
  g_list_free(windows);
  return boxes;
}

// The message box on the screen, or null.
GtkWidget* ShownBox() {
  for (GtkWidget* box : MessageBoxes()) {
    if (gtk_widget_get_mapped(box)) return box;
  }
  return nullptr;
}

testing_support::ScreenRect ScreenRectOf(GtkWidget* widget) {
  GdkWindow* window = gtk_widget_get_window(gtk_widget_get_toplevel(widget));
  int x = 0, y = 0;
  gdk_window_get_origin(window, &x, &y);
  GtkAllocation allocation{};
  gtk_widget_get_allocation(widget, &allocation);
  if (gtk_widget_is_toplevel(widget)) allocation.x = allocation.y = 0;
  const int scale = gtk_widget_get_scale_factor(widget);
  return {scale * (x + allocation.x), scale * (y + allocation.y),
          scale * (x + allocation.x + allocation.width),
          scale * (y + allocation.y + allocation.height)};
}

GtkWidget* OkButton(GtkWidget* box) {
  return gtk_dialog_get_widget_for_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
}

// The box's text as its label shows it.
std::string ShownText(GtkWidget* box) {
  gchar* text = nullptr;
  g_object_get(box, "text", &text, nullptr);
  std::string shown = text != nullptr ? text : "";
  g_free(text);
  return shown;
}

void ClickOk(GtkWidget* box) {
  const testing_support::ScreenRect ok = ScreenRectOf(OkButton(box));
  testing_support::ClickAt((ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2);
}

// Shows a real box with text and, once it is on the screen and has the keyboard,
// runs look(box) and then answer(box) from inside the box's own loop. Returns
// whether answer closed it; one that did not is closed by its OK response after a
// few seconds, so that the test goes on.
bool ShowAndAnswer(const std::wstring& text, MsgBoxIcon icon,
                   const std::function<void(GtkWidget*)>& look,
                   const std::function<void(GtkWidget*)>& answer) {
  bool answered = false;
  bool forced = false;
  testing_support::LoopTimer answerer(20ms, [&](int tick) {
    GtkWidget* box = ShownBox();
    if (box == nullptr || forced) return;
    if (answered) {
      if (tick > 250) {
        forced = true;
        gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
      }
      return;
    }
    if (!gtk_window_is_active(GTK_WINDOW(box)) && tick < 100) return;
    answered = true;
    look(box);
    answer(box);
  });
  platform::MsgBox(text, icon);
  return answered && !forced;
}

const struct BoxKind {
  const char* name;
  std::wstring text;
  MsgBoxIcon icon;
} kBoxKinds[] = {
    {"a plain box", L"負け！", MsgBoxIcon::None},
    {"a warning's box", L"ハイスコアを保存できませんでした。\n保存先: /tmp/tovrel/Tovrel.ini",
     MsgBoxIcon::Exclamation},
};

const struct Answer {
  const char* name;
  std::function<void(GtkWidget*)> answer;
} kAnswers[] = {
    {"Esc", [](GtkWidget*) { testing_support::PressKey(testing_support::Key::Escape); }},
    {"Enter", [](GtkWidget*) { testing_support::PressKey(testing_support::Key::Return); }},
    {"a click on OK", &ClickOk},
    {"the close button",
     [](GtkWidget* box) { testing_support::RequestClose(platform::gtk::ToHandle(box)); }},
};

TEST(MessageBox, EveryAnswerClosesEveryKindOnceAndQuietly) {
  const std::string title = platform::gtk::Utf8(platform::App::Title());
  for (const BoxKind& kind : kBoxKinds) {
    for (const Answer& answer : kAnswers) {
      SCOPED_TRACE(std::string(kind.name) + " answered by " + answer.name);
      std::string shownTitle, accessibleName, shownText;
      StderrCapture stderrOfTheBox;
      const bool closed = ShowAndAnswer(
          kind.text, kind.icon,
          [&](GtkWidget* box) {
            shownTitle = gtk_window_get_title(GTK_WINDOW(box));
            accessibleName = atk_object_get_name(gtk_widget_get_accessible(box));
            shownText = ShownText(box);
          },
          answer.answer);
      testing_support::PumpMessagesFor(50ms);  // what the box's end leaves to do
      const std::string printed = stderrOfTheBox.Text();
      EXPECT_TRUE(closed) << "the box stayed open";
      EXPECT_EQ(printed, "") << "GTK complained";
      EXPECT_TRUE(MessageBoxes().empty()) << "a box is left";
      EXPECT_TRUE(testing_support::EventLoopsAtRest());
      EXPECT_EQ(shownTitle, title);
      EXPECT_EQ(accessibleName, title) << "the name a screen reader reads";
      EXPECT_EQ(shownText, platform::gtk::Utf8(kind.text));
    }
  }
}

// A path of 3,000 characters, as deep folders give: the box keeps the path's start
// and its file's name, and it and its OK button fit the screen.
TEST(MessageBox, ABoxForAVeryLongPathFitsTheScreen) {
  std::wstring folder = L"/tmp/tovrel-deep";
  for (int i = 0; folder.size() < 3000; ++i) folder += L"/folder-" + std::to_wstring(i);
  const std::wstring path = folder + L"/Tovrel.ini";
  const std::wstring text = L"ハイスコアを保存できませんでした。\n保存先: " + path;
  const testing_support::ScreenRect screen = testing_support::ScreenArea();
  testing_support::ScreenRect box{}, ok{};
  std::string shownText;
  StderrCapture stderrOfTheBox;
  const bool closed = ShowAndAnswer(
      text, MsgBoxIcon::Exclamation,
      [&](GtkWidget* shown) {
        box = ScreenRectOf(shown);
        ok = ScreenRectOf(OkButton(shown));
        shownText = ShownText(shown);
      },
      &ClickOk);
  EXPECT_EQ(stderrOfTheBox.Text(), "");
  EXPECT_TRUE(closed) << "OK could not be clicked";
  ASSERT_EQ(screen.bottom, 768) << "the test means a screen 768 pixels high";
  EXPECT_GE(box.top, screen.top);
  EXPECT_LE(box.bottom, screen.bottom);
  EXPECT_GE(box.left, screen.left);
  EXPECT_LE(box.right, screen.right);
  EXPECT_GE(ok.top, box.top);
  EXPECT_LE(ok.bottom, box.bottom);
  const std::string start = "ハイスコアを保存できませんでした。\n保存先: /tmp/tovrel-deep/folder-0";
  EXPECT_EQ(shownText.substr(0, start.size()), start);
  const std::string end = "/Tovrel.ini";
  ASSERT_GE(shownText.size(), end.size());
  EXPECT_EQ(shownText.substr(shownText.size() - end.size()), end);
  EXPECT_NE(shownText.find("…"), std::string::npos) << "the path is shown whole";
}

}  // namespace
