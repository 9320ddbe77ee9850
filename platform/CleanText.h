#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace Quorvel {

// A body text as the page report shows it: without any TAB, CR, LF or space, each unpaired
// surrogate the default character "?", and the same text in UTF-8.
struct TCleanText {
  std::u16string Units;
  std::string Utf8;
};

TCleanText MakeCleanText(std::u16string Text);

// An object that made the clean form of a text member of its own as the text came, so that
// the reader of that form need not make it after reading the whole text. The form is taken
// once; a later reader makes it anew from the member.
class ICleanTextSource {
public:
  virtual ~ICleanTextSource() = default;
  // The clean form of member Name, or none where it was not made or was taken already.
  virtual std::unique_ptr<TCleanText> TakeCleanText(std::u16string_view Name) = 0;
};

} // namespace Quorvel
