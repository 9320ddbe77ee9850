/*
 * Looks up one value in an INI file without loading the whole file. ReadString feeds the file in
 * blocks of up to 16 KiB to TIniScanner, which gathers bytes in FLine and judges a line when its
 * end arrives. The scanner carries the unfinished line and the current section from block to
 * block, so a block may end anywhere. Finish has to come last, since it judges a final line that
 * has no line break. The raw value then goes through ProfileValue, which decodes and shortens it.
 */
#include "platform/IniFile.h"

#include "platform/LegacyText.h"
#include "platform/WideString.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace Quorvel {

namespace {

bool IsBlank(char C) {
  return C == ' ' || C == '\t';
}

std::string_view Trimmed(std::string_view Text) {
  while (!Text.empty() && IsBlank(Text.front()))
    Text.remove_prefix(1);
  while (!Text.empty() && IsBlank(Text.back()))
    Text.remove_suffix(1);
  return Text;
}

char AsciiLower(char C) {
  return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C;
}

bool SameText(std::string_view A, std::string_view B) {
  return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) {
           return AsciiLower(X) == AsciiLower(Y);
         });
}

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

// Closes the descriptor it holds.
struct TFileHandle {
  int Fd;
  ~TFileHandle() {
    if (Fd >= 0)
      close(Fd);
  }
};

} // namespace

TIniScanner::TIniScanner(std::string_view Section, std::string_view Ident)
    : FSection(Trimmed(Section)), FIdent(Trimmed(Ident)) {}

bool TIniScanner::Feed(std::string_view Chunk) {
  while (!Chunk.empty() && !FValue) {
    const std::size_t End = Chunk.find_first_of("\r\n");
    const std::string_view Piece = Chunk.substr(0, End);
    // Bytes past the limit are dropped, but the search for the line's end goes on, so the next
    // line still starts in the right place.
    if (FLine.size() < LineLimit)
      FLine.append(Piece.substr(0, LineLimit - FLine.size()));
    if (End == std::string_view::npos)
      break;
    // CR and LF each end a line; CRLF therefore gives an additional empty line, which EndLine
    // passes over.
    EndLine();
    Chunk.remove_prefix(End + 1);
  }
  return FValue.has_value();
}

std::optional<std::string> TIniScanner::Finish() {
  if (!FValue)
    EndLine();
  return FValue;
}

void TIniScanner::EndLine() {
  std::string_view Line = FLine;
  if (FFirstLine && Line.substr(0, Utf8Bom.size()) == Utf8Bom)
    Line.remove_prefix(Utf8Bom.size());
  FFirstLine = false;
  Line = Trimmed(Line);
  if (!Line.empty() && Line.front() == '[') {
    Line.remove_prefix(1);
    // Another section's header clears the flag, and a key before the first header cannot match.
    // Without a "]" the rest of the line is the name.
    FInSection = SameText(Trimmed(Line.substr(0, Line.find(']'))), FSection);
  } else if (const std::size_t Equals = Line.find('=');
             FInSection && Equals != std::string_view::npos &&
             SameText(Trimmed(Line.substr(0, Equals)), FIdent)) {
    // Only the first "=" splits the line: "a=b=c" gives the key "a" and the value "b=c".
    FValue = std::string(Trimmed(Line.substr(Equals + 1)));
  }
  FLine.clear();
}

std::string ProfileValue(std::string_view Raw, std::size_t BufferSize) {
  const std::string Text = LegacyTextToUtf8(Raw.substr(0, Raw.find('\0')));
  std::size_t Pos = 0;
  for (std::size_t Count = 0; Pos < Text.size() && Count + 1 < BufferSize; ++Count) {
    char32_t C = 0;
    // DecodeUtf8 answers 0 where it finds no valid character; stepping at least one byte keeps the
    // loop from standing still.
    Pos += std::max<std::size_t>(DecodeUtf8(Text, Pos, C), 1);
  }
  return Text.substr(0, Pos);
}

std::string TIniFile::ReadString(std::string_view Section, std::string_view Ident,
                                 const std::string& Default) const {
  // Non-blocking, so that a file swapped for a pipe after the search cannot stall the read.
  TFileHandle File{open(FFileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  struct stat Info {};
  if (File.Fd < 0 || fstat(File.Fd, &Info) != 0 || !S_ISREG(Info.st_mode))
    return Default;
  TIniScanner Scanner(Section, Ident);
  char Buffer[16 * 1024];
  std::size_t Total = 0;
  while (Total < MaxFileBytes) {
    const ssize_t N = read(File.Fd, Buffer, std::min(sizeof Buffer, MaxFileBytes - Total));
    if (N < 0 && errno == EINTR)
      continue;
    if (N <= 0)
      break;
    Total += static_cast<std::size_t>(N);
    if (Scanner.Feed(std::string_view(Buffer, static_cast<std::size_t>(N))))
      break;
  }
  const std::optional<std::string> Raw = Scanner.Finish();
  return Raw ? ProfileValue(*Raw, BufferSize) : Default;
}

} // namespace Quorvel
