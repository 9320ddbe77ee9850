#pragma once

#include "platform/Application.h"

namespace Quorvel {

// A window's share of the application's message event: every live instance sees each
// message in the order the instances were made. The instances are served by one
// handler that takes the application's OnMessage the first time an instance is made,
// passing each message on to the handler that held it before.
class TApplicationEvents : public TObject {
public:
  TApplicationEvents();
  ~TApplicationEvents() override;
  TApplicationEvents(const TApplicationEvents&) = delete;
  TApplicationEvents& operator=(const TApplicationEvents&) = delete;

  TApplication::TMessageEvent OnMessage;
};

} // namespace Quorvel
