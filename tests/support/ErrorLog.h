#pragma once

#include "platform/Application.h"

#include <exception>
#include <string>
#include <vector>

namespace QuorvelTest {

// Takes the error report's place while it lives and keeps the texts it was given.
class TErrorLog : public Quorvel::TObject {
public:
  TErrorLog() {
    Quorvel::Application().OnException =
        Quorvel::TApplication::TExceptionEvent::Of<&TErrorLog::Record>(this);
  }
  ~TErrorLog() override { Quorvel::Application().OnException = {}; }
  TErrorLog(const TErrorLog&) = delete;
  TErrorLog& operator=(const TErrorLog&) = delete;

  std::vector<std::string> Messages;

private:
  void Record(Quorvel::TObject*, const std::exception& E) { Messages.emplace_back(E.what()); }
};

} // namespace QuorvelTest
