/*
 * Reads one JSON text by recursive descent into a tree of TJson values. The parsing methods share
 * the cursor FAt, and each moves it past what it has read. The first error raises an EOleError, so
 * no partly read value comes back. Lookups in the finished tree do not raise: a missing member
 * gives a null value and a wrong kind an empty list or null.
 */
#include "tools/JsonReader.h"

#include "platform/OleError.h"

#include <glib.h>

namespace Quorvel {

namespace {

// Deep enough for any answer of the tool, shallow enough for the stack.
constexpr int MaxDepth = 64;

class TParser {
public:
  explicit TParser(std::string_view Text) : FText(Text) {}

  TJson Document() {
    TJson Value = Parse(0);
    Blank();
    // Only blanks may follow the value: "{} x" fails at the x, reported as position 4 because FAt
    // counts from zero.
    if (FAt != FText.size())
      Fail("余分な文字があります");
    return Value;
  }

private:
  [[noreturn]] void Fail(const std::string& What) const {
    throw EOleError(E_INVALIDARG, std::to_string(FAt + 1) + " 文字目: " + What);
  }
  void Blank() {
    while (FAt < FText.size() &&
           (FText[FAt] == ' ' || FText[FAt] == '\t' || FText[FAt] == '\r' || FText[FAt] == '\n'))
      ++FAt;
  }
  bool Take(char C) {
    Blank();
    if (FAt < FText.size() && FText[FAt] == C) {
      ++FAt;
      return true;
    }
    return false;
  }
  void Expect(char C) {
    if (!Take(C))
      Fail(std::string("「") + C + "」がありません");
  }
  bool Word(std::string_view Name) {
    if (FText.substr(FAt, Name.size()) != Name)
      return false;
    FAt += Name.size();
    return true;
  }

  TJson Parse(int Depth) {
    // The outermost value has depth 0, so a value at depth 64 still parses and one at 65 fails.
    if (Depth > MaxDepth)
      Fail("入れ子が深すぎます");
    Blank();
    if (FAt >= FText.size())
      Fail("値がありません");
    TJson Value;
    const char C = FText[FAt];
    if (C == '{') {
      ++FAt;
      Value.Kind = TJson::TKind::Object;
      if (Take('}'))
        return Value;
      do {
        Blank();
        std::string Name = String();
        Expect(':');
        // Names and Items grow in step, so that Names[I] belongs to Items[I]; operator[] relies on
        // it.
        Value.Names.push_back(std::move(Name));
        Value.Items.push_back(Parse(Depth + 1));
      } while (Take(','));
      Expect('}');
    } else if (C == '[') {
      ++FAt;
      Value.Kind = TJson::TKind::Array;
      if (Take(']'))
        return Value;
      do
        Value.Items.push_back(Parse(Depth + 1));
      while (Take(','));
      Expect(']');
    } else if (C == '"') {
      Value.Kind = TJson::TKind::String;
      Value.Text = String();
    } else if (Word("null")) {
    } else if (Word("true") || Word("false")) {
      Value.Kind = TJson::TKind::Boolean;
      // Word has moved FAt past the word, so two back stands the "u" of "true" or the "s" of
      // "false".
      Value.Text = FText[FAt - 2] == 'u' ? "true" : "false";
    } else {
      Value.Kind = TJson::TKind::Number;
      const std::size_t Start = FAt;
      while (FAt < FText.size() &&
             std::string_view("+-0123456789.eE").find(FText[FAt]) != std::string_view::npos)
        ++FAt;
      if (FAt == Start)
        Fail("JSON の値ではありません");
      Value.Text = FText.substr(Start, FAt - Start);
    }
    return Value;
  }

  unsigned Hex4() {
    if (FAt + 4 > FText.size())
      Fail("\\u の後に 16 進 4 桁がありません");
    unsigned Code = 0;
    for (int I = 0; I < 4; ++I) {
      const int Digit = g_ascii_xdigit_value(FText[FAt++]);
      if (Digit < 0)
        Fail("\\u の後に 16 進 4 桁がありません");
      Code = Code * 16 + static_cast<unsigned>(Digit);
    }
    return Code;
  }

  void Escape(std::string& Out) {
    if (FAt >= FText.size())
      Fail("文字列が終わっていません");
    const char C = FText[FAt++];
    switch (C) {
    case 'n':
      Out += '\n';
      return;
    case 't':
      Out += '\t';
      return;
    case 'r':
      Out += '\r';
      return;
    case 'b':
      Out += '\b';
      return;
    case 'f':
      Out += '\f';
      return;
    case 'u': {
      gunichar Code = Hex4();
      // Two escapes can form one character: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
      // A surrogate without its partner becomes U+FFFD.
      if (Code >= 0xD800 && Code < 0xDC00 && Word("\\u")) {
        const unsigned Low = Hex4();
        Code = Low >= 0xDC00 && Low < 0xE000 ? 0x10000 + ((Code - 0xD800) << 10) + (Low - 0xDC00)
                                             : 0xFFFD;
      } else if (Code >= 0xD800 && Code < 0xE000) {
        Code = 0xFFFD;
      }
      // g_unichar_to_utf8 writes up to six bytes and no closing zero, so the length it returns is
      // needed.
      char Bytes[6];
      Out.append(Bytes, static_cast<std::size_t>(g_unichar_to_utf8(Code, Bytes)));
      return;
    }
    default:
      Out += C;
    }
  }

  std::string String() {
    if (FAt >= FText.size() || FText[FAt] != '"')
      Fail("文字列がありません");
    ++FAt;
    std::string Out;
    while (FAt < FText.size() && FText[FAt] != '"') {
      if (FText[FAt] == '\\') {
        ++FAt;
        Escape(Out);
      } else {
        Out += FText[FAt++];
      }
    }
    if (FAt >= FText.size())
      Fail("文字列が終わっていません");
    ++FAt;
    return Out;
  }

  // A view only: the text must outlive the parser. The values copy what they keep.
  std::string_view FText;
  std::size_t FAt = 0;
};

} // namespace

// The reference points into this object or to one shared null, so lookups can be chained but must
// not outlive the object. Of members with the same name the first is found.
const TJson& TJson::operator[](std::string_view Name) const {
  static const TJson None;
  if (Kind != TKind::Object)
    return None;
  for (std::size_t I = 0; I < Names.size(); ++I)
    if (Names[I] == Name)
      return Items[I];
  return None;
}

std::vector<std::string> TJson::Strings() const {
  std::vector<std::string> Out;
  if (Kind != TKind::Array)
    return Out;
  for (const TJson& Item : Items)
    if (Item.Kind == TKind::String)
      Out.push_back(Item.Text);
  return Out;
}

TJson ParseJson(std::string_view Text) {
  return TParser(Text).Document();
}

} // namespace Quorvel
