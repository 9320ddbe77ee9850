#pragma once

#include <gtkmm/widget.h>

namespace Quorvel {

// Notices the destruction of a control while code runs that may destroy it (a handler, a wait
// inside the main loop). A watch of no control never reports it gone.
class TDestroyWatch {
public:
  explicit TDestroyWatch(Gtk::Widget* Control) : FControl(Control) {
    if (FControl != nullptr)
      FControl->add_destroy_notify_callback(this, &TDestroyWatch::Destroyed);
  }
  explicit TDestroyWatch(Gtk::Widget& Control) : TDestroyWatch(&Control) {}
  ~TDestroyWatch() { Release(); }
  TDestroyWatch(const TDestroyWatch&) = delete;
  TDestroyWatch& operator=(const TDestroyWatch&) = delete;

  bool Gone() const { return FGone; }
  // Stops watching; Gone() keeps its last answer.
  void Release() {
    if (FControl != nullptr && !FGone)
      FControl->remove_destroy_notify_callback(this);
    FControl = nullptr;
  }

private:
  static void* Destroyed(void* Data) {
    static_cast<TDestroyWatch*>(Data)->FGone = true;
    return nullptr;
  }
  Gtk::Widget* FControl;
  bool FGone = false;
};

} // namespace Quorvel
