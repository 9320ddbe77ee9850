/*
 * Hooks GTK's "map" signal for all widgets, so dialogs are noticed without the code that opens
 * them taking part. Mapped notes each window that has a parent and, if answers are queued, sets a
 * timer; the timer calls Answer, which runs the next one under the application's Guard. The timer
 * needs a running main loop, such as the dialog's own.
 */
#include "tests/engine/DialogAnswerer.h"

#include "platform/Application.h"
#include "tests/engine/EngineHarness.h"


#include <memory>

namespace QuorvelTest {

// FHook is made from FSignal, so FSignal must stay declared before it in the class.
TDialogAnswerer::TDialogAnswerer()
    : FSignal(g_signal_lookup("map", GTK_TYPE_WIDGET)),
      FHook(g_signal_add_emission_hook(FSignal, 0, &TDialogAnswerer::Mapped, this, nullptr)) {}

TDialogAnswerer::~TDialogAnswerer() {
  // The hook holds a bare pointer to this object and must not outlive it.
  g_signal_remove_emission_hook(FSignal, FHook);
}

gboolean TDialogAnswerer::Mapped(GSignalInvocationHint*, guint Count, const GValue* Params,
                                 gpointer Data) {
  // Returning TRUE keeps the hook installed; FALSE would remove it after the first widget.
  if (Count == 0)
    return TRUE;
  auto* Widget = static_cast<GtkWidget*>(g_value_get_object(&Params[0]));
  // A transient parent is what tells a dialog from a main window here.
  if (!GTK_IS_WINDOW(Widget) || gtk_window_get_transient_for(GTK_WINDOW(Widget)) == nullptr)
    return TRUE;
  auto* Self = static_cast<TDialogAnswerer*>(Data);
  GtkWindow* Dialog = GTK_WINDOW(Widget);
  AtkObject* Accessible = gtk_widget_get_accessible(Widget);
  const gchar* Title = gtk_window_get_title(Dialog);
  const gchar* Name = atk_object_get_name(Accessible);
  Self->Seen.push_back({Title != nullptr ? Title : "", atk_object_get_role(Accessible),
                        Name != nullptr ? Name : "", gtk_window_get_modal(Dialog) != FALSE,
                        gtk_window_get_transient_for(Dialog)});
  // A dialog with no answer queued is still noted in Seen, but stays open.
  if (Self->FAnswers.empty())
    return TRUE;
  // Answered a moment later, from the dialog's own loop, once it has drawn itself.
  g_object_ref(Dialog);
  // A GLib timer passes one pointer, so both values travel in a struct that the callback takes
  // over and frees.
  struct TLater {
    TDialogAnswerer* Self;
    GtkWindow* Dialog;
  };
  g_timeout_add(
      100,
      [](gpointer P) -> gboolean {
        const std::unique_ptr<TLater> L(static_cast<TLater*>(P));
        L->Self->Answer(L->Dialog);
        g_object_unref(L->Dialog);
        return G_SOURCE_REMOVE;
      },
      std::make_unique<TLater>(TLater{Self, Dialog}).release());
  return TRUE;
}

void TDialogAnswerer::Answer(GtkWindow* Dialog) {
  // Checked again, as another dialog may have used the last answer during the delay.
  if (FAnswers.empty())
    return;
  // Taken off the queue before it runs, since an answer may open a further dialog that needs the
  // one after it.
  TAnswer Next = std::move(FAnswers.front());
  FAnswers.pop_front();
  Quorvel::Application().Guard([&] { Next(Dialog); });
}

void TypeInto(GtkWindow* Window, const std::string& Keys) {
  WaitFor([&] { return gtk_widget_is_visible(GTK_WIDGET(Window)) != FALSE; }, 5);
  gtk_window_present(Window);
  // The keys go to whichever window has the focus, so this wait must come before them.
  WaitFor([&] { return gtk_window_has_toplevel_focus(Window) != FALSE; }, 2);
  Xdo("key --clearmodifiers --delay 30 " + Keys);
}

void ChooseFilter(GtkFileChooser* Chooser, const std::string& Name) {
  GSList* Filters = gtk_file_chooser_list_filters(Chooser);
  for (GSList* F = Filters; F != nullptr; F = F->next)
    if (Name == gtk_file_filter_get_name(GTK_FILE_FILTER(F->data)))
      gtk_file_chooser_set_filter(Chooser, GTK_FILE_FILTER(F->data));
  // The list belongs to the caller, the filters in it to the chooser, so the list alone is freed.
  g_slist_free(Filters);
}

} // namespace QuorvelTest
