/*
 * Writes text and JSON strings to a stdio stream and turns each failure into an exception. The
 * write functions all pass through one Write, which checks the stream after each piece, and Flush
 * does the same for what is still buffered. A caller therefore needs no error checks of its own
 * between the parts of a result.
 */
#include "tools/AnalyzeOutput.h"

#include "platform/WideString.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace Quorvel {

const char* EOutputError::what() const noexcept {
  return std::strerror(FError);
}

void TOutput::Check() {
  if (std::ferror(FFile) != 0)
    throw EOutputError(errno != 0 ? errno : EIO);
}

void TOutput::Write(std::string_view Text) {
  // Empty text skips fwrite, but the stream is still checked, so an earlier failure is reported
  // here too.
  if (!Text.empty() && std::fwrite(Text.data(), 1, Text.size(), FFile) != Text.size())
    Check();
  Check();
}

std::string JsonString(std::string_view Text) {
  const std::string Valid = MakeValidUtf8(Text);
  std::string Out = "\"";
  Out.reserve(Valid.size() + 2);
  for (const char C : Valid) {
    switch (C) {
    case '"':
      Out += "\\\"";
      break;
    case '\\':
      Out += "\\\\";
      break;
    case '\n':
      Out += "\\n";
      break;
    case '\r':
      Out += "\\r";
      break;
    case '\t':
      Out += "\\t";
      break;
    default:
      if (static_cast<unsigned char>(C) < 0x20) {
        char Escape[8];
        std::snprintf(Escape, sizeof Escape, "\\u%04x", static_cast<unsigned>(C));
        Out += Escape;
      } else {
        Out += C;
      }
    }
  }
  Out += '"';
  return Out;
}

void TOutput::WriteJsonString(std::string_view Text) {
  Write(JsonString(Text));
}

void TOutput::WriteJsonStrings(const std::vector<std::string>& Lines) {
  Write('[');
  for (std::size_t I = 0; I < Lines.size(); ++I) {
    if (I)
      Write(',');
    WriteJsonString(Lines[I]);
  }
  Write(']');
}

void TOutput::Flush() {
  // Clearing errno first keeps a value left by an earlier call from being reported as the reason.
  errno = 0;
  if (std::fflush(FFile) != 0)
    throw EOutputError(errno != 0 ? errno : EIO);
}

} // namespace Quorvel
