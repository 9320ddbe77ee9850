/*
 * Fans each application message out to the live TApplicationEvents instances. Their constructors
 * and destructors enter and leave one shared list, which Message walks before it calls the handler
 * displaced from Application().OnMessage. Nothing here takes the dispatcher out again, even when
 * the list is empty.
 */
#include "platform/ApplicationEvents.h"

#include <algorithm>
#include <vector>

namespace Quorvel {

namespace {

class TDispatcher : public TObject {
public:
  void Add(TApplicationEvents* Events) {
    if (!FInstalled) {
      FInstalled = true;
      FPrevious = Application().OnMessage;
      Application().OnMessage = TApplication::TMessageEvent::Of<&TDispatcher::Message>(this);
    }
    FEvents.push_back(Events);
  }
  void Remove(TApplicationEvents* Events) {
    FEvents.erase(std::remove(FEvents.begin(), FEvents.end(), Events), FEvents.end());
  }
  void Message(TMsg& Msg, bool& Handled) {
    // Read anew at each step: a handler may free a window and its events with it.
    for (std::size_t I = 0; I < FEvents.size(); ++I)
      if (FEvents[I]->OnMessage)
        FEvents[I]->OnMessage(Msg, Handled);
    // Handled is not tested on the way, so a handler that sets it stops neither the later
    // instances nor this one.
    if (FPrevious)
      FPrevious(Msg, Handled);
  }

private:
  bool FInstalled = false;
  TApplication::TMessageEvent FPrevious;
  std::vector<TApplicationEvents*> FEvents;
};

TDispatcher& Dispatcher() {
  Application();
  static TDispatcher Instance;
  return Instance;
}

} // namespace

TApplicationEvents::TApplicationEvents() {
  Dispatcher().Add(this);
}

TApplicationEvents::~TApplicationEvents() {
  Dispatcher().Remove(this);
}

} // namespace Quorvel
