/*
 * Builds the page shown after a view's web process has ended and loads it under the address that
 * was open, so the view keeps that address.
 */
#include "engine/CrashPage.h"

#include "engine/HomePage.h"
#include "engine/WebKitEngine.h"

#include <webkit2/webkit2.h>

namespace Quorvel {

namespace {

constexpr std::string_view CrashedHead = R"HTML(<!DOCTYPE html>
<html lang="ja">
<head>
<meta charset="utf-8">
<title>ページを表示できません</title>
</head>
<body style="font-family: sans-serif; margin: 2em">
<h1>ページを表示できません</h1>
<p>このページを表示していたプロセスが終了しました。</p>
<p>アドレス: <code>)HTML";

constexpr std::string_view CrashedTail = R"HTML(</code></p>
<p>「更新」で、もう一度読み込みます。</p>
</body>
</html>
)HTML";

} // namespace

std::string CrashedPage(std::string_view Uri) {
  std::string Page(CrashedHead);
  // Escaped, since an address may hold characters that HTML would read as markup.
  Page += HtmlEscape(Uri);
  Page += CrashedTail;
  return Page;
}

// The view stays and shows what happened; the next refresh loads the address again.
void WebKitEngine::WebProcessTerminated() {
  // Refresh2 loads this address next.
  FTerminatedUri = FLastUri.empty() ? std::string(HomePageUrl) : FLastUri;
  // Keeps UriChanged from reporting the replacement page as a move within the old one.
  FCommitted = false;
  const std::string Page = CrashedPage(FTerminatedUri);
  webkit_web_view_load_alternate_html(FView, Page.c_str(), FTerminatedUri.c_str(), nullptr);
}

} // namespace Quorvel
