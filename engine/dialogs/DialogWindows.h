#pragma once

#include <gtk/gtk.h>

#include <string>

namespace Gtk {
class Button;
class Widget;
} // namespace Gtk

namespace Quorvel {

// The name, and the role where given, that assistive technology sees for Widget.
void SetAccessible(Gtk::Widget& Widget, const char* Name, AtkRole Role = ATK_ROLE_INVALID);
// A flat button showing Icon, with Text as its tool tip and accessible name.
void MakeIconButton(Gtk::Button& Button, const char* Icon, const char* Text);

// The window a dialog of the engine belongs to: the toplevel holding Widget, or null.
GtkWindow* DialogParent(GtkWidget* Widget);

// A dialog held for the time it runs: kept alive even when its parent goes first, and
// destroyed with the holder.
class TDialog {
public:
  explicit TDialog(GtkWidget* Dialog) : FDialog(GTK_WIDGET(g_object_ref(Dialog))) {}
  ~TDialog() {
    gtk_widget_destroy(FDialog);
    g_object_unref(FDialog);
  }
  TDialog(const TDialog&) = delete;
  TDialog& operator=(const TDialog&) = delete;
  GtkWidget* Widget() const { return FDialog; }
  // Runs the dialog modal to its parent and answers the response.
  int Run();

private:
  GtkWidget* FDialog;
};

// Where a file is saved when the user has not chosen a folder yet: the downloads folder,
// else the home folder.
std::string DefaultSaveFolder();

// A message box for a failed command: Text, then the system's reason.
void ShowError(GtkWindow* Parent, const std::string& Title, const std::string& Text,
               const std::string& Reason);

// A window that may be destroyed while a job that will need it is under way.
class TWeakWindow {
public:
  explicit TWeakWindow(GtkWindow* Window);
  ~TWeakWindow();
  TWeakWindow(const TWeakWindow& Other);
  TWeakWindow& operator=(const TWeakWindow&) = delete;
  // The window, if it still exists; the caller gets a reference to release.
  GtkWindow* Get() const;

private:
  GWeakRef FRef{};
};

} // namespace Quorvel
