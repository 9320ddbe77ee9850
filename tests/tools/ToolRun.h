#pragma once

#include <string>
#include <vector>

namespace QuorvelTest {

struct TRun {
  std::string Out, Err;
  int Status = -1;
};

// Runs quorvel-analyze with Args and waits for it; Env, when given, is its whole
// environment.
TRun RunTool(std::vector<std::string> Args, const std::vector<std::string>* Env = nullptr);

// Runs Script in bash with the tool's path as $0 and Args as $1...
TRun RunToolInShell(const std::string& Script, std::vector<std::string> Args);

// The output with the parts that differ between machines and runs made constant: the
// folder the pages came from and the modification time WebKit reports (the current time).
std::string Normalized(std::string Out, const std::string& Base);

// The lines of Text, without their line ends.
std::vector<std::string> Lines(const std::string& Text);

// Every line of standard error is one of the tool's own messages.
bool OnlyOwnMessages(const std::string& Err);

} // namespace QuorvelTest
