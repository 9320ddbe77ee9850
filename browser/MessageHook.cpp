#include "browser/MessageHook.h"

#include "platform/DestroyWatch.h"

#include <gtkmm/widget.h>

#include <algorithm>
#include <memory>

namespace Quorvel {

namespace {

// Owns the unit's hook; made after the application object, so it goes first at exit and
// can still clear the application's handler.
struct THookOwner {
  std::unique_ptr<THookApplicationMessage> Hook;
  ~THookOwner() {
    if (Hook) {
      Hook.reset();
      Application().OnMessage = {};
    }
  }
};

THookOwner& HookOwner() {
  Application();
  static THookOwner Owner;
  return Owner;
}

} // namespace

void THookApplicationMessage::AddMessageHandler(THandler Handler) {
  FHandlers.push_back(Handler);
}

void THookApplicationMessage::RemoveMessageHandler(THandler Handler) {
  auto Found = std::find(FHandlers.begin(), FHandlers.end(), Handler);
  if (Found != FHandlers.end())
    FHandlers.erase(Found);
}

void THookApplicationMessage::ApplicationMessage(TMsg& Msg, bool& Handled) {
  if (FEarlier) {
    TDestroyWatch Watch(Msg.hwnd);
    FEarlier(Msg, Handled);
    // A handler that closed the target's tab leaves nothing to route it to.
    if (Watch.Gone())
      Msg.hwnd = nullptr;
  }
  // The list is read anew at each step: a handler may remove entries, its own included.
  for (std::size_t I = 0; I < FHandlers.size(); ++I) {
    const THandler Handler = FHandlers[I];
    Handler(Msg, Handled);
    if (Handled)
      return;
  }
}

THookApplicationMessage* ApplicationMessageHook() {
  return HookOwner().Hook.get();
}

THookApplicationMessage& InstallApplicationMessageHook() {
  THookOwner& Owner = HookOwner();
  if (!Owner.Hook) {
    Owner.Hook = std::make_unique<THookApplicationMessage>(Application().OnMessage);
    Application().OnMessage =
        TApplication::TMessageEvent::Of<&THookApplicationMessage::ApplicationMessage>(
            Owner.Hook.get());
  }
  return *Owner.Hook;
}

} // namespace Quorvel
