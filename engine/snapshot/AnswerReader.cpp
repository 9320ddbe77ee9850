#include "engine/snapshot/AnswerReader.h"

#include "platform/OleError.h"
#include "platform/WideString.h"

namespace Quorvel {

namespace {

bool IsSpace(char C) {
  return C == ' ' || C == '\t' || C == '\n' || C == '\r';
}

int HexDigit(char C) {
  if (C >= '0' && C <= '9')
    return C - '0';
  if (C >= 'a' && C <= 'f')
    return C - 'a' + 10;
  if (C >= 'A' && C <= 'F')
    return C - 'A' + 10;
  return -1;
}

// A character that stands for itself in a JSON string: ASCII, neither a control character nor
// a quote or a backslash.
bool IsPlain(char C) {
  const auto U = static_cast<unsigned char>(C);
  return U >= 0x20 && U < 0x80 && U != '"' && U != '\\';
}

} // namespace

void RaiseMalformedAnswer(const std::string& What) {
  throw EOleError(E_UNEXPECTED, "文書の読み取り結果が不正です: " + What);
}

char TAnswerReader::Peek() {
  while (FP < FEnd && IsSpace(*FP))
    ++FP;
  if (FP == FEnd)
    RaiseMalformedAnswer("途中で終わっています");
  return *FP;
}

void TAnswerReader::Expect(char C) {
  if (Peek() != C)
    RaiseMalformedAnswer(std::string("'") + C + "' がありません");
  ++FP;
}

void TAnswerReader::BeginObject() {
  Expect('{');
  FFirst = true;
}

void TAnswerReader::Key(std::string_view Name) {
  if (!FFirst)
    Expect(',');
  FFirst = false;
  Expect('"');
  if (static_cast<std::size_t>(FEnd - FP) < Name.size() + 1 ||
      std::string_view(FP, Name.size()) != Name || FP[Name.size()] != '"')
    RaiseMalformedAnswer("\"" + std::string(Name) + "\" がありません");
  FP += Name.size() + 1;
  Expect(':');
}

void TAnswerReader::EndObject() {
  Expect('}');
  FFirst = false;
}

void TAnswerReader::BeginArray() {
  Expect('[');
  FFirst = true;
}

bool TAnswerReader::NextItem() {
  if (Peek() == ']') {
    ++FP;
    FFirst = false;
    return false;
  }
  if (!FFirst)
    Expect(',');
  FFirst = false;
  return true;
}

void TAnswerReader::Item() {
  if (!NextItem())
    RaiseMalformedAnswer("表が途中で終わっています");
}

void TAnswerReader::End() {
  while (FP < FEnd && IsSpace(*FP))
    ++FP;
  if (FP != FEnd)
    RaiseMalformedAnswer("余分な文字があります");
}

void TAnswerReader::Null() {
  Peek();
  if (FEnd - FP < 4 || std::string_view(FP, 4) != "null")
    RaiseMalformedAnswer("値がありません");
  FP += 4;
}

std::int64_t TAnswerReader::Integer() {
  const bool Negative = Peek() == '-';
  if (Negative)
    ++FP;
  if (FP == FEnd || *FP < '0' || *FP > '9')
    RaiseMalformedAnswer("数がありません");
  std::int64_t Value = 0;
  for (int Digits = 0; FP < FEnd && *FP >= '0' && *FP <= '9'; ++FP, ++Digits) {
    if (Digits == 15)
      RaiseMalformedAnswer("数が大きすぎます");
    Value = Value * 10 + (*FP - '0');
  }
  if (FP < FEnd && (*FP == '.' || *FP == 'e' || *FP == 'E'))
    RaiseMalformedAnswer("整数ではありません");
  return Negative ? -Value : Value;
}

// The four hexadecimal digits of a \u escape.
char16_t TAnswerReader::Escaped() {
  int Code = 0;
  for (int I = 0; I < 4; ++I) {
    const int Digit = FP + I < FEnd ? HexDigit(FP[I]) : -1;
    if (Digit < 0)
      RaiseMalformedAnswer("\\u の後が16進数ではありません");
    Code = Code * 16 + Digit;
  }
  FP += 4;
  return static_cast<char16_t>(Code);
}

// Decodes the escape at the reader's position (its backslash) to P; answers the new end.
char16_t* TAnswerReader::Unescape(char16_t* P) {
  if (FEnd - FP < 2)
    RaiseMalformedAnswer("文字列が閉じていません");
  const char E = FP[1];
  FP += 2;
  constexpr std::string_view Letters = "\"\\/bfnrt";
  constexpr std::u16string_view Units = u"\"\\/\b\f\n\r\t";
  if (const std::size_t Letter = Letters.find(E); Letter != std::string_view::npos) {
    *P++ = Units[Letter];
    return P;
  }
  if (E != 'u')
    RaiseMalformedAnswer("不明なエスケープです");
  // A surrogate must come as a pair of escapes, high then low.
  const char16_t Unit = Escaped();
  if (Unit >= 0xDC00 && Unit <= 0xDFFF)
    RaiseMalformedAnswer("対のないサロゲートがあります");
  *P++ = Unit;
  if (Unit < 0xD800 || Unit > 0xDBFF)
    return P;
  if (FEnd - FP < 2 || FP[0] != '\\' || FP[1] != 'u')
    RaiseMalformedAnswer("対のないサロゲートがあります");
  FP += 2;
  const char16_t Low = Escaped();
  if (Low < 0xDC00 || Low > 0xDFFF)
    RaiseMalformedAnswer("対のないサロゲートがあります");
  *P++ = Low;
  return P;
}

// Each unit written takes at least one byte of the answer, so Out never runs over. Runs of
// plain ASCII are copied here; the rest goes the general way.
std::size_t TAnswerReader::String(char16_t* Out) {
  Expect('"');
  char16_t* P = Out;
  for (;;) {
    while (FP != FEnd && IsPlain(*FP))
      *P++ = static_cast<char16_t>(*FP++);
    if (FP == FEnd)
      RaiseMalformedAnswer("文字列が閉じていません");
    const auto C = static_cast<unsigned char>(*FP);
    if (C == '"') {
      ++FP;
      return static_cast<std::size_t>(P - Out);
    }
    if (C < 0x20)
      RaiseMalformedAnswer("文字列に制御文字があります");
    if (C == '\\')
      P = Unescape(P);
    else
      FP = PutUtf16(FP, FEnd, P);
  }
}

} // namespace Quorvel
