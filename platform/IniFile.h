#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Quorvel {

// Looks for one key of one section in an INI text that arrives in pieces, keeping no more
// than one line's first LineLimit bytes: a line of any length costs bounded memory.
// Sections ("[name]") and keys ("key=value") are matched without regard to ASCII case;
// names and values lose their surrounding blanks; the first matching key wins.
class TIniScanner {
public:
  static constexpr std::size_t LineLimit = 16384;

  TIniScanner(std::string_view Section, std::string_view Ident);
  // Takes the next piece; answers true once the key is found (the rest need not come).
  bool Feed(std::string_view Chunk);
  // Ends the text; the raw value found, if any.
  std::optional<std::string> Finish();

private:
  void EndLine();
  std::string FSection, FIdent;
  std::string FLine;
  bool FFirstLine = true;
  bool FInSection = false;
  std::optional<std::string> FValue;
};

// The value as the profile reader hands it out: up to its first NUL, as UTF-8 (a value
// from an older Japanese system is read as CP932), at most BufferSize - 1 characters.
std::string ProfileValue(std::string_view Raw, std::size_t BufferSize);

// An INI file read as the profile functions read it: the file is opened for each read and
// closed at once; what is not a regular file counts as missing, and only its first
// MaxFileBytes are read.
class TIniFile {
public:
  static constexpr std::size_t BufferSize = 2048;
  static constexpr std::size_t MaxFileBytes = std::size_t{16} * 1024 * 1024;

  explicit TIniFile(std::string FileName) : FFileName(std::move(FileName)) {}
  const std::string& FileName() const { return FFileName; }
  // The value of Ident in Section, at most BufferSize - 1 characters of it, or Default when
  // the file, the section or the key is missing.
  std::string ReadString(std::string_view Section, std::string_view Ident,
                         const std::string& Default) const;

private:
  std::string FFileName;
};

} // namespace Quorvel
