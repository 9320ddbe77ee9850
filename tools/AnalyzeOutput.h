#pragma once

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace Quorvel {

// Standard output written as the results are produced, through stdio's own small buffer.
// A write that fails (a full disk, a closed pipe) raises an EOutputError at once.
class TOutput {
public:
  explicit TOutput(std::FILE* File) : FFile(File) {}
  void Write(std::string_view Text);
  void Write(char C) { Write(std::string_view(&C, 1)); }
  // Text as a JSON string, quotes included; invalid UTF-8 becomes "?".
  void WriteJsonString(std::string_view Text);
  // Lines as a JSON array of strings.
  void WriteJsonStrings(const std::vector<std::string>& Lines);
  // Ends a result: what is buffered goes out, so that a reader sees each result whole.
  void Flush();

private:
  void Check();
  std::FILE* FFile;
};

// Text as a JSON string, quotes included; invalid UTF-8 becomes "?".
std::string JsonString(std::string_view Text);

class EOutputError : public std::exception {
public:
  explicit EOutputError(int Error) : FError(Error) {}
  int Error() const { return FError; }
  const char* what() const noexcept override;

private:
  int FError;
};

} // namespace Quorvel
