// Command buttons on Linux: a GtkButton placed in its form's fixed container.
#include "platform/CommandButton.h"

#include "platform/Form.h"
#include "platform/Screen.h"
#include "platform/gtk/FormNative.h"
#include "platform/gtk/Handlers.h"
#include "platform/gtk/Utf8.h"

namespace platform {

// The default button also takes the focus, as the first button of a Windows dialog
// does; Enter presses it wherever the focus is on its form.
void CommandButton::Create() {
  Form::Native* form = Owner().GetNative();
  if (form == nullptr) return;
  GtkWidget* button = gtk_button_new_with_label(gtk::Utf8(design_.caption).c_str());
  gtk_widget_set_size_request(button, Screen::TwipsToPixelsX(design_.width),
                              Screen::TwipsToPixelsY(design_.height));
  gtk_fixed_put(GTK_FIXED(form->fixed), button, Screen::TwipsToPixelsX(design_.left),
                Screen::TwipsToPixelsY(design_.top));
  g_signal_connect_swapped(button, "clicked", G_CALLBACK(+[](gpointer self) {
                             auto* commandButton = static_cast<CommandButton*>(self);
                             RunHandler(
                                 [commandButton] { commandButton->Command(commandButton->commandId_); });
                           }),
                           this);
  gtk_widget_show(button);
  if (design_.isDefault) {
    gtk_widget_set_can_default(button, TRUE);
    gtk_widget_grab_default(button);
    gtk_widget_grab_focus(button);
  }
  window_ = gtk::ToHandle(button);
}

void CommandButton::Destroy() {
  if (window_ != WindowHandle{}) gtk_widget_destroy(gtk::ToWidget(window_));
  window_ = WindowHandle{};
}

// GTK lays the button out at the window's scale itself.
void CommandButton::ScaleChanged() {}

}  // namespace platform
