#pragma once

#include "platform/Application.h"
#include "platform/Method.h"

#include <cstddef>
#include <vector>

namespace Quorvel {

// The one application-wide message hook the browser controls share: it passes every
// message to the handler installed before it, then offers it to each registered handler
// in registration order until one claims it.
class THookApplicationMessage : public TObject {
public:
  using THandler = TApplication::TMessageEvent;

  THookApplicationMessage() = default;
  explicit THookApplicationMessage(THandler Earlier) : FEarlier(Earlier) {}

  // Appends an entry; the same handler may stand in the list more than once.
  void AddMessageHandler(THandler Handler);
  // Removes the first entry with the same code and object; nothing when there is none.
  void RemoveMessageHandler(THandler Handler);
  void ApplicationMessage(TMsg& Msg, bool& Handled);

  std::size_t Count() const { return FHandlers.size(); }
  THandler Earlier() const { return FEarlier; }

private:
  THandler FEarlier;
  std::vector<THandler> FHandlers;
};

// The unit's hook: null until the first browser control creates and installs it as
// Application().OnMessage; destroyed at program end, when OnMessage is cleared.
THookApplicationMessage* ApplicationMessageHook();
THookApplicationMessage& InstallApplicationMessageHook();

} // namespace Quorvel
