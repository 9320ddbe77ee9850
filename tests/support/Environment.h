#pragma once

#include <cstdlib>
#include <string>

namespace QuorvelTest {

// Sets an environment variable (or removes it, for nullptr) while it lives.
class TEnvironment {
public:
  TEnvironment(const char* Name, const char* Value) : FName(Name) {
    if (const char* Old = std::getenv(Name)) {
      FOld = Old;
      FHad = true;
    }
    if (Value != nullptr)
      setenv(Name, Value, 1);
    else
      unsetenv(Name);
  }
  ~TEnvironment() {
    if (FHad)
      setenv(FName, FOld.c_str(), 1);
    else
      unsetenv(FName);
  }
  TEnvironment(const TEnvironment&) = delete;
  TEnvironment& operator=(const TEnvironment&) = delete;

private:
  const char* FName;
  std::string FOld;
  bool FHad = false;
};

} // namespace QuorvelTest
