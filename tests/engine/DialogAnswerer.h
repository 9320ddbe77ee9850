#pragma once

#include <gtk/gtk.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace QuorvelTest {

// Answers the dialogs that open while it lives, in the order they come, as a person would:
// each answer gets the dialog once it is on screen and works its widgets or responds.
// Every dialog window seen is noted with its title and its accessible role and name.
class TDialogAnswerer {
public:
  using TAnswer = std::function<void(GtkWindow* Dialog)>;
  struct TSeen {
    std::string Title;
    AtkRole Role;
    std::string Name;
    bool Modal;
    GtkWindow* Parent;
  };

  TDialogAnswerer();
  ~TDialogAnswerer();
  TDialogAnswerer(const TDialogAnswerer&) = delete;
  TDialogAnswerer& operator=(const TDialogAnswerer&) = delete;

  void Then(TAnswer Answer) { FAnswers.push_back(std::move(Answer)); }
  bool AllAnswered() const { return FAnswers.empty(); }
  std::vector<TSeen> Seen;

private:
  static gboolean Mapped(GSignalInvocationHint*, guint Count, const GValue* Params, gpointer Data);
  void Answer(GtkWindow* Dialog);

  std::deque<TAnswer> FAnswers;
  guint FSignal;
  gulong FHook;
};

// Focuses Window on the display, then types Keys (xdotool's names) there through the X
// server, as a person would.
void TypeInto(GtkWindow* Window, const std::string& Keys);

// The chooser's filter of that name, made the chosen one.
void ChooseFilter(GtkFileChooser* Chooser, const std::string& Name);

} // namespace QuorvelTest
