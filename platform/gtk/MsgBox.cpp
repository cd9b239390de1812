// Message boxes on Linux: a modal GtkMessageDialog with an OK button that Enter
// presses, centred on the screen, with the input while it is open, and no taller
// than the screen holds.
#include "platform/MsgBox.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/App.h"
#include "platform/Script.h"
#include "platform/gtk/Focus.h"
#include "platform/gtk/Handlers.h"
#include "platform/gtk/Monitor.h"
#include "platform/gtk/Utf8.h"

namespace platform {
namespace {

// A line is never shortened below this many characters: the start of a path and a
// file name stay readable.
constexpr std::size_t kFewestKept = 40;

// The line with its middle taken out and marked by an ellipsis, so that its first
// and last characters, a path's first folders and its file's name, stay.
std::wstring ShortenedLine(std::wstring_view line, std::size_t kept) {
  if (line.size() <= kept) return std::wstring(line);
  const std::size_t head = kept / 2;
  const std::size_t tail = kept - head;
  return std::wstring(line.substr(0, head)) + L"…" +
         std::wstring(line.substr(line.size() - tail));
}

// Every line of text longer than kept characters shortened as above.
std::wstring ShortenedLines(std::wstring_view text, std::size_t kept) {
  std::wstring shortened;
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find(L'\n', start), text.size());
    shortened += ShortenedLine(text.substr(start, end - start), kept);
    if (end == text.size()) break;
    shortened += L'\n';
    start = end + 1;
  }
  return shortened;
}

std::size_t LongestLine(std::wstring_view text) {
  std::size_t longest = 0;
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find(L'\n', start), text.size());
    longest = std::max(longest, end - start);
    start = end + 1;
  }
  return longest;
}

// The height that the box may take: the primary monitor's work area, less a fifth
// for the window manager's frame and a margin around it.
int HighestBox() {
  GdkRectangle area{0, 0, 0, 768};
  if (GdkMonitor* monitor = gtk::PrimaryMonitor()) gdk_monitor_get_workarea(monitor, &area);
  return area.height * 4 / 5;
}

int BoxHeight(GtkWidget* dialog) {
  GtkRequisition natural{};
  gtk_widget_get_preferred_size(dialog, nullptr, &natural);
  return natural.height;
}

// The text goes on as many lines as it needs, broken inside a word (a long path has
// no spaces) where a word is wider than the box; a text too long for the screen
// even then has its long lines shortened in the middle until the box fits.
void FitText(GtkWidget* dialog, const std::wstring& text) {
  GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog));
  GList* children = gtk_container_get_children(GTK_CONTAINER(area));
  for (GList* child = children; child != nullptr; child = child->next) {
    if (GTK_IS_LABEL(child->data)) {
      gtk_label_set_line_wrap_mode(GTK_LABEL(child->data), PANGO_WRAP_WORD_CHAR);
    }
  }
  g_list_free(children);
  const int highest = HighestBox();
  for (std::size_t kept = LongestLine(text) / 2;
       BoxHeight(dialog) > highest && kept >= kFewestKept; kept /= 2) {
    g_object_set(dialog, "text", gtk::Utf8(ShortenedLines(text, kept)).c_str(), nullptr);
  }
}

GtkWidget* NewBox(const std::wstring& text, MsgBoxIcon icon) {
  const GtkMessageType type =
      icon == MsgBoxIcon::Exclamation ? GTK_MESSAGE_WARNING : GTK_MESSAGE_OTHER;
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, type, GTK_BUTTONS_OK,
                                             "%s", gtk::Utf8(text).c_str());
  const std::string title = gtk::Utf8(App::Title());
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  // GTK names a box of a warning's kind "Warning" for screen readers; every box is
  // named by its title, as its window is.
  atk_object_set_name(gtk_widget_get_accessible(dialog), title.c_str());
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  FitText(dialog, text);
  return dialog;
}

}  // namespace

void MsgBox(const std::wstring& text, MsgBoxIcon icon) {
  if (const auto& scripted = script::Current().messageBox) {
    scripted(text);
    return;
  }
  GtkWidget* previous = gtk::ActiveFormWindow();
  GtkWidget* dialog = NewBox(text, icon);
  g_object_ref(dialog);  // still ours to destroy, whatever else ends the box
  // The box's own loop, as gtk_dialog_run has, but one that ends also when a timer's
  // handler run in it throws. Any answer is OK: the OK button, Enter, Esc and the
  // window manager's close button. Esc and the close button come as a request to
  // delete the window, which GTK answers by destroying it unless told otherwise:
  // the box stays until it is destroyed below, once.
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_signal_connect_swapped(dialog, "response", G_CALLBACK(&g_main_loop_quit), loop);
  g_signal_connect_swapped(dialog, "destroy", G_CALLBACK(&g_main_loop_quit), loop);
  g_signal_connect(dialog, "delete-event", G_CALLBACK(&gtk_true), nullptr);
  gtk_widget_show(dialog);
  gtk::Activate(dialog);
  gtk::RunLoop(loop);
  g_signal_handlers_disconnect_by_data(dialog, loop);
  gtk_widget_destroy(dialog);
  g_object_unref(dialog);
  g_main_loop_unref(loop);
  RethrowKept();
  if (previous != nullptr && gtk::IsLoadedFormWindow(previous)) gtk::Activate(previous);
}

}  // namespace platform
