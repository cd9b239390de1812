// Message boxes on Linux: a modal GtkMessageDialog with an OK button that Enter
// presses, centred on the screen, with the input while it is open.
#include "platform/MsgBox.h"

#include "platform/App.h"
#include "platform/Script.h"
#include "platform/gtk/Focus.h"
#include "platform/gtk/Handlers.h"
#include "platform/gtk/Utf8.h"

namespace platform {

void MsgBox(const std::wstring& text, MsgBoxIcon icon) {
  if (const auto& scripted = script::Current().messageBox) {
    scripted(text);
    return;
  }
  GtkWidget* previous = gtk::ActiveFormWindow();
  const GtkMessageType type =
      icon == MsgBoxIcon::Exclamation ? GTK_MESSAGE_WARNING : GTK_MESSAGE_OTHER;
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, type, GTK_BUTTONS_OK,
                                             "%s", gtk::Utf8(text).c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), gtk::Utf8(App::Title()).c_str());
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  // The box's own loop, as gtk_dialog_run has, but one that ends also when a timer's
  // handler run in it throws. Any answer, closing the box too, is OK.
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_signal_connect_swapped(dialog, "response", G_CALLBACK(&g_main_loop_quit), loop);
  gtk_widget_show(dialog);
  gtk::Activate(dialog);
  gtk::RunLoop(loop);
  gtk_widget_destroy(dialog);
  g_main_loop_unref(loop);
  gtk::RethrowKept();
  if (previous != nullptr && gtk::IsLoadedFormWindow(previous)) gtk::Activate(previous);
}

}  // namespace platform
