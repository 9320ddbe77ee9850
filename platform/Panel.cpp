/*
 * Reports the width and height it was given as its size request, whatever its contents need.
 * FClient sits in FSurface, which sits in the scrolled window that clips them; the setters only
 * store a value and queue a resize, after which GTK asks the size overrides again.
 */
#include "platform/Panel.h"

#include "platform/VisibleText.h"

#include <gtk/gtk.h>

namespace Quorvel {

TPanel::TPanel() {
  // External policies: no scroll bars, and the contents never set the panel's size.
  set_policy(Gtk::POLICY_EXTERNAL, Gtk::POLICY_EXTERNAL);
  set_shadow_type(Gtk::SHADOW_NONE);
  set_propagate_natural_width(false);
  set_propagate_natural_height(false);
  FSurface.add(FClient);
  add(FSurface);
}

void TPanel::SetWidth(int Value) {
  if (Value == FWidth)
    return;
  FWidth = Value;
  queue_resize();
}

void TPanel::SetHeight(int Value) {
  if (Value == FHeight)
    return;
  FHeight = Value;
  queue_resize();
}

void TPanel::get_preferred_width_vfunc(int& Minimum, int& Natural) const {
  // 0 counts as a set size; a negative value leaves the request to the scrolled window.
  if (FWidth >= 0)
    Minimum = Natural = FWidth;
  else
    Gtk::ScrolledWindow::get_preferred_width_vfunc(Minimum, Natural);
}

void TPanel::get_preferred_height_vfunc(int& Minimum, int& Natural) const {
  if (FHeight >= 0)
    Minimum = Natural = FHeight;
  else
    Gtk::ScrolledWindow::get_preferred_height_vfunc(Minimum, Natural);
}

bool TPanel::on_focus(Gtk::DirectionType Direction) {
  // GTK allocates at least one pixel, so a panel set to 0 still measures 1 here.
  if (get_allocated_width() <= 1 || get_allocated_height() <= 1)
    return false;
  return Gtk::ScrolledWindow::on_focus(Direction);
}

void TPanel::Label(Gtk::Widget& Control) {
  AtkObject* Caption = gtk_widget_get_accessible(GTK_WIDGET(FCaption.gobj()));
  AtkObject* Labelled = gtk_widget_get_accessible(Control.gobj());
  // The name is copied from the caption as it is now, so SetCaption has to come first.
  atk_object_set_name(Labelled, VisibleLine(FCaptionText).c_str());
  atk_object_add_relationship(Labelled, ATK_RELATION_LABELLED_BY, Caption);
  atk_object_add_relationship(Caption, ATK_RELATION_LABEL_FOR, Labelled);
}

void TPanel::SetCaption(const std::string& Value) {
  FCaptionText = Value;
  FCaption.set_text(VisibleLine(Value));
  // The label is packed with the first caption only; later calls find it in place and just change
  // its text.
  if (FCaption.get_parent() == nullptr) {
    set_shadow_type(Gtk::SHADOW_OUT);
    FClient.pack_start(FCaption, true, true);
  }
}

} // namespace Quorvel
