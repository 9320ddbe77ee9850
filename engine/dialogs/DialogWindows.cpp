/*
 * Helpers for GTK dialogs: accessible names, a parent window, a modal run, an error box and a weak
 * window reference. ShowError builds its box in a TDialog and blocks in Run, which handles other
 * events meanwhile, until the box is answered or destroyed.
 */
#include "engine/dialogs/DialogWindows.h"

#include <gtkmm/button.h>

namespace Quorvel {

void SetAccessible(Gtk::Widget& Widget, const char* Name, AtkRole Role) {
  AtkObject* Accessible = gtk_widget_get_accessible(Widget.gobj());
  atk_object_set_name(Accessible, Name);
  if (Role != ATK_ROLE_INVALID)
    atk_object_set_role(Accessible, Role);
}

void MakeIconButton(Gtk::Button& Button, const char* Icon, const char* Text) {
  Button.set_image_from_icon_name(Icon, Gtk::ICON_SIZE_SMALL_TOOLBAR);
  Button.set_relief(Gtk::RELIEF_NONE);
  Button.set_tooltip_text(Text);
  SetAccessible(Button, Text);
}

GtkWindow* DialogParent(GtkWidget* Widget) {
  // gtk_widget_get_toplevel gives the topmost ancestor even when the widget is in no window, hence
  // the checks below; the result is null then.
  GtkWidget* Top = Widget != nullptr ? gtk_widget_get_toplevel(Widget) : nullptr;
  return Top != nullptr && gtk_widget_is_toplevel(Top) && GTK_IS_WINDOW(Top) ? GTK_WINDOW(Top)
                                                                             : nullptr;
}

int TDialog::Run() {
  gtk_window_set_modal(GTK_WINDOW(FDialog), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(FDialog), TRUE);
  return gtk_dialog_run(GTK_DIALOG(FDialog));
}

std::string DefaultSaveFolder() {
  const gchar* Downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (Downloads != nullptr && g_file_test(Downloads, G_FILE_TEST_IS_DIR))
    return Downloads;
  return g_get_home_dir();
}

void ShowError(GtkWindow* Parent, const std::string& Title, const std::string& Text,
               const std::string& Reason) {
  // Text goes through "%s", so a percent sign in it is shown as it stands.
  TDialog Box(gtk_message_dialog_new(Parent, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK,
                                     "%s", Text.c_str()));
  gtk_window_set_title(GTK_WINDOW(Box.Widget()), Title.c_str());
  if (!Reason.empty())
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(Box.Widget()), "%s",
                                             Reason.c_str());
  Box.Run();
}

TWeakWindow::TWeakWindow(GtkWindow* Window) {
  g_weak_ref_init(&FRef, Window);
}

// A GWeakRef may not be copied byte by byte, so the copy sets up a weak reference of its own.
TWeakWindow::TWeakWindow(const TWeakWindow& Other) {
  GtkWindow* Window = Other.Get();
  g_weak_ref_init(&FRef, Window);
  if (Window != nullptr)
    g_object_unref(Window);
}

TWeakWindow::~TWeakWindow() {
  g_weak_ref_clear(&FRef);
}

// A window that still exists comes with a new strong reference, which the caller must release;
// otherwise the result is null.
GtkWindow* TWeakWindow::Get() const {
  return static_cast<GtkWindow*>(g_weak_ref_get(const_cast<GWeakRef*>(&FRef)));
}

} // namespace Quorvel
