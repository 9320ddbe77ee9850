#pragma once

#include "platform/Messages.h"
#include "platform/Method.h"

#include <deque>
#include <exception>
#include <memory>
#include <string>

namespace Quorvel {

// A control that receives the messages posted to it once no handler of the application
// claimed them.
class TMessageTarget {
public:
  virtual ~TMessageTarget() = default;
  virtual void WndProc(TMsg& Msg) = 0;
};

// The application object. Every window-system event becomes a message record and passes
// OnMessage before GTK sees it; when OnMessage sets Handled, or turns the message into
// WM_NULL, GTK never sees the event. Messages the program posts travel the same path.
// Errors escaping any handler end in the one error report, HandleException.
class TApplication {
public:
  using TMessageEvent = TMethod<void(TMsg& Msg, bool& Handled)>;
  using TExceptionEvent = TMethod<void(TObject* Sender, const std::exception& E)>;

  TApplication();
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  // Takes over the window-system event path and the toolkit's exception report.
  // Needs an initialised GTK; a second call does nothing.
  void Initialize();

  std::string Title = "Quorvel";
  TMessageEvent OnMessage;
  // When assigned, receives the errors in place of the message box.
  TExceptionEvent OnException;

  // Queues a message for Target; it is delivered from the main loop. A message whose
  // target is destroyed before delivery is dropped.
  void PostMessage(Gtk::Widget* Target, std::uint32_t Message, std::uintptr_t wParam = 0,
                   std::intptr_t lParam = 0);
  // Handles every pending event and posted message, then returns.
  void ProcessMessages();

  // The one error report: a message box with the error's text; the program goes on.
  void HandleException(const std::exception& E);
  void HandleCurrentException();

  // Runs a callback from C code: any error is routed to the error report, never
  // through the toolkit's C frames.
  template <typename F> void Guard(F&& Callback) noexcept {
    try {
      Callback();
    } catch (...) {
      HandleCurrentException();
    }
  }

  // The message record for a window-system event.
  static TMsg MessageFromEvent(GdkEvent* Event);
  // Runs one message through OnMessage; true when it may go on to its target.
  bool Filter(TMsg& Msg);

private:
  struct TPosted;
  static void EventHandler(GdkEvent* Event, void* Data);
  void DeliverPosted();
  bool FInitialized = false;
  std::deque<std::shared_ptr<TPosted>> FPosted;
  unsigned FIdleSource = 0;
};

TApplication& Application();

// The virtual key code of a GDK key value (letters as upper case, digits, function and
// navigation keys); 0 for keys without one.
std::uint16_t VirtualKeyOf(unsigned KeyVal);

// The key state of VK_SHIFT, VK_CONTROL or VK_MENU at this moment.
bool IsKeyDown(std::uint16_t VirtualKey);

} // namespace Quorvel
