#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Quorvel {

[[noreturn]] void RaiseMalformedAnswer(const std::string& What);

// Reads the page script's answer, JSON text, one value at a time and without building a
// tree of it: a string is decoded straight into UTF-16 where the caller wants it. Anything
// that is not the JSON expected raises (RaiseMalformedAnswer); invalid UTF-8 in a string
// becomes "?".
class TAnswerReader {
public:
  explicit TAnswerReader(std::string_view Json)
      : FP(Json.data()), FEnd(Json.data() + Json.size()) {}

  void BeginObject();
  // The next member's name, which must be Name.
  void Key(std::string_view Name);
  void EndObject();
  void BeginArray();
  // Whether the array goes on with another value; false consumes its end.
  bool NextItem();
  // Raises when the array ends here, as in the middle of one table entry.
  void Item();
  void End();

  bool AtString() { return Peek() == '"'; }
  bool AtObject() { return Peek() == '{'; }
  bool AtNull() { return Peek() == 'n'; }
  bool AtNumber() {
    const char C = Peek();
    return C == '-' || (C >= '0' && C <= '9');
  }
  void Null();
  std::int64_t Integer();
  // Decodes a string into Out, which has room for at least as many units as the answer has
  // bytes left; answers the number of units written.
  std::size_t String(char16_t* Out);
  std::size_t Remaining() const { return static_cast<std::size_t>(FEnd - FP); }

private:
  char Peek();
  void Expect(char C);
  char16_t Escaped();
  char16_t* Unescape(char16_t* P);
  const char* FP;
  const char* FEnd;
  bool FFirst = true;
};

} // namespace Quorvel
