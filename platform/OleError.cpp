/*
 * Turns failing status codes into exceptions: OleCheck throws an EOleError, whose constructor
 * falls back on StatusText when no text was given, so the report has a message while the status is
 * kept for ErrorCode.
 */
#include "platform/OleError.h"

#include <cstdio>

namespace Quorvel {

EOleError::EOleError(HRESULT Status, const std::string& Text)
    : std::runtime_error(Text.empty() ? StatusText(Status) : Text), FErrorCode(Status) {}

void OleCheck(HRESULT Status, const std::string& Text) {
  if (Failed(Status))
    throw EOleError(Status, Text);
}

std::string StatusText(HRESULT Status) {
  switch (Status) {
  case E_NOTIMPL:
    return "実装されていません";
  case E_NOINTERFACE:
    return "インターフェイスがサポートされていません";
  case E_POINTER:
    return "無効なポインタです";
  case E_ABORT:
    return "操作は中止されました";
  case E_FAIL:
    return "エラーが発生しました";
  case E_INVALIDARG:
    return "引数が無効です";
  case E_ACCESSDENIED:
    return "アクセスが拒否されました";
  case DISP_E_UNKNOWNNAME:
    return "不明な名前です";
  case DISP_E_MEMBERNOTFOUND:
    return "メンバが見つかりません";
  case DISP_E_TYPEMISMATCH:
    return "型が一致しません";
  case DISP_E_BADINDEX:
    return "インデックスが無効です";
  case OLECMDERR_E_NOTSUPPORTED:
    return "このコマンドはサポートされていません";
  case E_TIMEOUT:
    return "時間内に応答がありませんでした";
  default:
    break;
  }
  // In UTF-8 the text takes 9 bytes for the kana, 1 for the space and 10 for the number, so 21
  // with the terminator fit.
  char Text[32];
  std::snprintf(Text, sizeof Text, "エラー 0x%08X", static_cast<unsigned>(Status));
  return Text;
}

} // namespace Quorvel
