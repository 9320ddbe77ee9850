#pragma once

#include <exception>
#include <functional>

namespace Quorvel {

// Runs Step and answers what it raised, or none: for steps whose failures are raised later,
// in an order of their own.
inline std::exception_ptr Capture(const std::function<void()>& Step) {
  try {
    Step();
    return nullptr;
  } catch (...) {
    return std::current_exception();
  }
}

} // namespace Quorvel
