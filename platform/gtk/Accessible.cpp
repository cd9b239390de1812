// What a screen reader finds on a form's window. GTK gives its widgets accessible
// objects of their own, but labels are painted onto the form's surface and have no
// widget. So a form's container is a GtkFixed of our own type whose accessible lists,
// after the widget children, one accessible label per painted label: its caption
// as the name, its box as the place on the screen.
#include <gtk/gtk-a11y.h>

#include <algorithm>
#include <map>
#include <vector>

#include "platform/Form.h"
#include "platform/Label.h"
#include "platform/gtk/Accessible.h"
#include "platform/gtk/FormNative.h"
#include "platform/gtk/Utf8.h"

namespace {

using platform::Form;
using platform::Label;

// --- The accessible of one painted label -----------------------------------------

struct TovrelLabelAccessible {
  AtkObject parent;
  const Label* label;  // null once the label is gone
};
struct TovrelLabelAccessibleClass {
  AtkObjectClass parent_class;
};

void tovrel_label_accessible_component_init(AtkComponentIface* iface);
G_DEFINE_TYPE_WITH_CODE(TovrelLabelAccessible, tovrel_label_accessible, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT,
                                              tovrel_label_accessible_component_init))

// Every painted label that has an accessible, and the accessible, which the table
// holds a reference to. Never destroyed: labels of static forms ask it for their
// accessible while the program's statics are torn down.
std::map<const Label*, AtkObject*>& LabelAccessibles() {
  static auto* const table = new std::map<const Label*, AtkObject*>;
  return *table;
}

const Label* LabelOf(AtkObject* accessible) {
  return reinterpret_cast<TovrelLabelAccessible*>(accessible)->label;
}

GtkWidget* WindowOf(const Label& label) {
  const Form::Native* native = label.Owner().GetNative();
  return native != nullptr ? native->window : nullptr;
}

std::vector<const Label*> PaintedLabels(GtkWidget* window) {
  std::vector<const Label*> labels;
  if (Form* form = platform::FormOfWindow(window)) {
    for (platform::Control* control : form->Controls()) {
      if (const auto* label = dynamic_cast<const Label*>(control)) labels.push_back(label);
    }
  }
  return labels;
}

void LabelExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height,
                  AtkCoordType coordType) {
  *x = *y = *width = *height = 0;
  const Label* label = LabelOf(ATK_OBJECT(component));
  GtkWidget* window = label != nullptr ? WindowOf(*label) : nullptr;
  if (window == nullptr) return;
  const platform::LabelBox box = label->BoxInPixels();
  *x = box.left;
  *y = box.top;
  *width = box.right - box.left;
  *height = box.bottom - box.top;
  GdkWindow* gdkWindow = gtk_widget_get_window(window);
  if (coordType == ATK_XY_SCREEN && gdkWindow != nullptr) {
    gint originX = 0, originY = 0;
    gdk_window_get_origin(gdkWindow, &originX, &originY);
    *x += originX;
    *y += originY;
  }
}

void tovrel_label_accessible_component_init(AtkComponentIface* iface) {
  iface->get_extents = &LabelExtents;
}

AtkStateSet* LabelStates(AtkObject* accessible) {
  AtkStateSet* states =
      ATK_OBJECT_CLASS(tovrel_label_accessible_parent_class)->ref_state_set(accessible);
  const Label* label = LabelOf(accessible);
  GtkWidget* window = label != nullptr ? WindowOf(*label) : nullptr;
  if (window == nullptr) {
    atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
    return states;
  }
  atk_state_set_add_state(states, ATK_STATE_ENABLED);
  atk_state_set_add_state(states, ATK_STATE_SENSITIVE);
  atk_state_set_add_state(states, ATK_STATE_VISIBLE);
  if (gtk_widget_get_mapped(window)) atk_state_set_add_state(states, ATK_STATE_SHOWING);
  return states;
}

gint LabelIndex(AtkObject* accessible) {
  AtkObject* parent = atk_object_get_parent(accessible);
  if (parent == nullptr) return -1;
  const gint count = atk_object_get_n_accessible_children(parent);
  for (gint i = 0; i < count; ++i) {
    AtkObject* child = atk_object_ref_accessible_child(parent, i);
    g_object_unref(child);
    if (child == accessible) return i;
  }
  return -1;
}

void tovrel_label_accessible_class_init(TovrelLabelAccessibleClass* klass) {
  AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
  atk->ref_state_set = &LabelStates;
  atk->get_index_in_parent = &LabelIndex;
}

void tovrel_label_accessible_init(TovrelLabelAccessible* self) { self->label = nullptr; }

AtkObject* AccessibleOf(const Label* label, AtkObject* parent) {
  auto& table = LabelAccessibles();
  if (auto found = table.find(label); found != table.end()) return found->second;
  auto* accessible = static_cast<AtkObject*>(g_object_new(tovrel_label_accessible_get_type(),
                                                          nullptr));
  reinterpret_cast<TovrelLabelAccessible*>(accessible)->label = label;
  atk_object_set_role(accessible, ATK_ROLE_LABEL);
  atk_object_set_name(accessible, platform::gtk::Utf8(label->Caption()).c_str());
  atk_object_set_parent(accessible, parent);
  table.emplace(label, accessible);
  return accessible;
}

// --- The form's container and its accessible --------------------------------------

struct TovrelFormSurfaceAccessible {
  GtkContainerAccessible parent;
};
struct TovrelFormSurfaceAccessibleClass {
  GtkContainerAccessibleClass parent_class;
};
G_DEFINE_TYPE(TovrelFormSurfaceAccessible, tovrel_form_surface_accessible,
              GTK_TYPE_CONTAINER_ACCESSIBLE)

AtkObjectClass* SurfaceParentClass() {
  return ATK_OBJECT_CLASS(tovrel_form_surface_accessible_parent_class);
}

std::vector<const Label*> LabelsUnder(AtkObject* surface) {
  GtkWidget* fixed = gtk_accessible_get_widget(GTK_ACCESSIBLE(surface));
  return fixed != nullptr ? PaintedLabels(gtk_widget_get_toplevel(fixed))
                          : std::vector<const Label*>{};
}

gint SurfaceChildCount(AtkObject* surface) {
  return SurfaceParentClass()->get_n_children(surface) +
         static_cast<gint>(LabelsUnder(surface).size());
}

AtkObject* SurfaceChild(AtkObject* surface, gint index) {
  const gint widgets = SurfaceParentClass()->get_n_children(surface);
  if (index < widgets) return SurfaceParentClass()->ref_child(surface, index);
  const std::vector<const Label*> labels = LabelsUnder(surface);
  const std::size_t which = static_cast<std::size_t>(index - widgets);
  if (index < 0 || which >= labels.size()) return nullptr;
  return ATK_OBJECT(g_object_ref(AccessibleOf(labels[which], surface)));
}

void tovrel_form_surface_accessible_class_init(TovrelFormSurfaceAccessibleClass* klass) {
  AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
  atk->get_n_children = &SurfaceChildCount;
  atk->ref_child = &SurfaceChild;
}

void tovrel_form_surface_accessible_init(TovrelFormSurfaceAccessible*) {}

struct TovrelFormSurface {
  GtkFixed parent;
};
struct TovrelFormSurfaceClass {
  GtkFixedClass parent_class;
};
G_DEFINE_TYPE(TovrelFormSurface, tovrel_form_surface, GTK_TYPE_FIXED)

void tovrel_form_surface_class_init(TovrelFormSurfaceClass* klass) {
  gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(klass),
                                       tovrel_form_surface_accessible_get_type());
  gtk_widget_class_set_accessible_role(GTK_WIDGET_CLASS(klass), ATK_ROLE_PANEL);
}

void tovrel_form_surface_init(TovrelFormSurface*) {}

}  // namespace

namespace platform::gtk {

GtkWidget* NewFormSurface() {
  return GTK_WIDGET(g_object_new(tovrel_form_surface_get_type(), nullptr));
}

// The name follows the caption; a screen reader hears of the change.
void LabelCaptionShown(const Label& label) {
  auto& table = LabelAccessibles();
  const auto found = table.find(&label);
  if (found == table.end()) return;
  const std::string caption = Utf8(label.Caption());
  const char* name = atk_object_get_name(found->second);
  if (name == nullptr || caption != name) atk_object_set_name(found->second, caption.c_str());
}

// The accessible outlives the label while a screen reader holds it: it then tells
// that its label is gone.
void LabelGone(const Label& label) {
  auto& table = LabelAccessibles();
  const auto found = table.find(&label);
  if (found == table.end()) return;
  AtkObject* accessible = found->second;
  table.erase(found);
  reinterpret_cast<TovrelLabelAccessible*>(accessible)->label = nullptr;
  atk_object_notify_state_change(accessible, ATK_STATE_DEFUNCT, TRUE);
  g_object_unref(accessible);
}

}  // namespace platform::gtk
