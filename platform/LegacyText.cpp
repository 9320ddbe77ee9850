/*
 * Turns text of uncertain encoding into UTF-8. LegacyTextToUtf8 first tests the whole text as
 * UTF-8 and converts from CP932 only when that fails, so one invalid byte sends all of it through
 * FromCp932. Where iconv has no such converter, the text is repaired as UTF-8 instead.
 */
#include "platform/LegacyText.h"

#include "platform/WideString.h"

#include <iconv.h>

#include <cerrno>

namespace Quorvel {

namespace {

bool IsValidUtf8(std::string_view Text) {
  for (std::size_t Pos = 0; Pos < Text.size();) {
    char32_t C = 0;
    const std::size_t Length = DecodeUtf8(Text, Pos, C);
    if (Length == 0)
      return false;
    Pos += Length;
  }
  return true;
}

class TConverter {
public:
  TConverter() : FHandle(iconv_open("UTF-8", "CP932")) {}
  ~TConverter() {
    if (Valid())
      iconv_close(FHandle);
  }
  TConverter(const TConverter&) = delete;
  TConverter& operator=(const TConverter&) = delete;
  bool Valid() const {
    // iconv_open fails with the handle -1.
    return FHandle != reinterpret_cast<iconv_t>(-1); // NOLINT(performance-no-int-to-ptr)
  }
  iconv_t Handle() const { return FHandle; }

private:
  iconv_t FHandle;
};

// Converts Text piece by piece; each byte iconv refuses becomes "?" and the rest goes on.
std::string FromCp932(std::string_view Text) {
  TConverter Converter;
  if (!Converter.Valid())
    return MakeValidUtf8(Text);
  std::string Out;
  char Buffer[1024];
  char* In = const_cast<char*>(Text.data());
  std::size_t InLeft = Text.size();
  while (InLeft > 0) {
    char* OutPos = Buffer;
    std::size_t OutLeft = sizeof Buffer;
    const std::size_t Result = iconv(Converter.Handle(), &In, &InLeft, &OutPos, &OutLeft);
    Out.append(Buffer, static_cast<std::size_t>(OutPos - Buffer));
    // E2BIG only means that Buffer is full: iconv has moved In and InLeft on, and the next round
    // continues there. Other errors use up one byte, so the loop ends even on a character cut off
    // at the end.
    if (Result == static_cast<std::size_t>(-1) && errno != E2BIG) {
      Out += '?';
      ++In;
      --InLeft;
      // Puts the converter back in its initial state before it resumes after the skipped byte.
      iconv(Converter.Handle(), nullptr, nullptr, nullptr, nullptr);
    }
  }
  return Out;
}

} // namespace

std::string LegacyTextToUtf8(std::string_view Text) {
  if (IsValidUtf8(Text))
    return std::string(Text);
  return MakeValidUtf8(FromCp932(Text));
}

} // namespace Quorvel
