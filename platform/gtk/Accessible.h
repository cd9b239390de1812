#pragma once
// What screen readers find on a form's window on Linux: the labels painted on the
// form, which have no widget of their own, as accessible objects of its container.
#include <gtk/gtk.h>

namespace platform {
class Label;
}  // namespace platform

namespace platform::gtk {

// A form's container for its child controls: a GtkFixed whose accessible object
// also lists the labels painted on the form, for screen readers.
GtkWidget* NewFormSurface();

// Called when a label is painted with its caption, and when it is destroyed: the
// accessible label follows.
void LabelCaptionShown(const Label& label);
void LabelGone(const Label& label);

}  // namespace platform::gtk
