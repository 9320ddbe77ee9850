#pragma once

#include "platform/Status.h"

#include <stdexcept>
#include <string>

namespace Quorvel {

// The one error type: a status and a text (UTF-8) that the error report shows.
class EOleError : public std::runtime_error {
public:
  EOleError(HRESULT Status, const std::string& Text);
  HRESULT ErrorCode() const { return FErrorCode; }

private:
  HRESULT FErrorCode;
};

// Raises an EOleError for a failing status; Text says what failed.
void OleCheck(HRESULT Status, const std::string& Text = {});

// The standard text for a status, as the error report shows it when no text came with it.
std::string StatusText(HRESULT Status);

} // namespace Quorvel
