/*
 * Serves the home page from text compiled into the program. BuiltInPage strips the address down to
 * its fixed part, compares it, and on a match returns a fresh copy of the home page with the
 * smaller frame page escaped into its srcdoc attribute. Images are inline data URIs, so the page
 * needs no further request.
 */
#include "engine/HomePage.h"

namespace Quorvel {

namespace {

// Must contain @FRAME@, because BuiltInPage replaces its first occurrence without checking that it
// was found. In the data URIs a # is written %23, since a plain one would start a fragment.
constexpr std::string_view HomeHtml = R"HTML(<!DOCTYPE html>
<html lang="ja">
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<meta name="description" content="Quorvel はページ分析のできるタブ式ウェブブラウザです。">
<meta name="keywords" content="Quorvel, ページ分析, タグ構造, お気に入り">
<meta name="generator" content="Quorvel">
<title>Quorvel へようこそ</title>
<style>
body { font-family: "IPAPGothic", sans-serif; margin: 2em; color: #222; line-height: 1.6; }
h1 { color: #2b5797; }
.logo { vertical-align: middle; margin-right: 0.5em; }
iframe { border: 1px solid #ccc; width: 32em; height: 6em; }
</style>
</head>
<body id="top">
<h1><img class="logo" width="48" height="48" alt="Quorvel のロゴ" src="data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' width='48' height='48'%3E%3Crect width='48' height='48' rx='10' fill='%232b5797'/%3E%3Ctext x='24' y='33' font-size='28' text-anchor='middle' fill='white'%3EQ%3C/text%3E%3C/svg%3E">Quorvel へようこそ</h1>
<p>Quorvel は、表示中のページを<b>分析</b>できるタブ式のウェブブラウザです。</p>
<h2>ページ分析</h2>
<p>メニューの「分析」を選ぶと、左側に二つの結果が出ます。</p>
<ul>
<li><b>タグ構造</b>: ページの要素を木の形で表示します。</li>
<li><b>分析</b>: アドレス、メタタグ、本文、リンク、画像の代替テキスト、<i>強調</i>や見出しの文字をまとめたレポートです。</li>
</ul>
<h2>お気に入り</h2>
<p>右側の<i>お気に入り</i>ペインにはお気に入りフォルダーの内容が木の形で並びます。項目をダブルクリックすると、そのページを開きます。</p>
<h2>タブ</h2>
<p>ページはそれぞれ自分のタブに表示されます。新しいタブは Ctrl+A、タブを閉じるのは Ctrl+Q です。</p>
<h3>このページで試す</h3>
<p>このページ自身にも分析するものがあります: 見出し、<a href="quorvel://home/">ホームへのリンク</a>、<a href="#top">ページ先頭へのリンク</a>、
<img width="16" height="16" alt="緑の丸" src="data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' width='16' height='16'%3E%3Ccircle cx='8' cy='8' r='7' fill='%233a3'/%3E%3C/svg%3E">
のような画像、そして下のインラインフレームです。</p>
<iframe name="sample" title="インラインフレームの例" srcdoc="@FRAME@"></iframe>
</body>
</html>
)HTML";

// Written as ordinary HTML: escaping happens on insertion, where a raw double quote would end the
// srcdoc attribute.
constexpr std::string_view FrameHtml = R"HTML(<!DOCTYPE html>
<html lang="ja">
<head>
<meta charset="utf-8">
<meta name="description" content="Quorvel ホームページの枠内ページ">
<title>枠内ページ</title>
</head>
<body style="font-family: sans-serif">
<h3>インラインフレームの中</h3>
<p>フレームの中の<b>文書</b>も<i>分析</i>の対象です。<a href="quorvel://home/">ホームへ戻る</a></p>
</body>
</html>
)HTML";

// The address without its query and fragment.
std::string_view WithoutQuery(std::string_view Uri) {
  return Uri.substr(0, Uri.find_first_of("?#"));
}

} // namespace

std::optional<std::string> BuiltInPage(std::string_view Uri) {
  const std::string_view Address = WithoutQuery(Uri);
  if (Address != HomePageUrl && Address != "quorvel://home")
    return std::nullopt;
  // The frame's page travels inside the home page, so it shares the home page's origin.
  std::string Page(HomeHtml);
  const std::string_view Marker = "@FRAME@";
  Page.replace(Page.find(Marker), Marker.size(), HtmlEscape(FrameHtml));
  return Page;
}

std::string HtmlEscape(std::string_view Text) {
  std::string Out;
  Out.reserve(Text.size());
  // Reads the source once and writes elsewhere, so an added ampersand is not escaped again. The
  // bytes of multi-byte UTF-8 characters match no case and pass unchanged.
  for (const char C : Text) {
    switch (C) {
    case '&':
      Out += "&amp;";
      break;
    case '<':
      Out += "&lt;";
      break;
    case '>':
      Out += "&gt;";
      break;
    case '"':
      Out += "&quot;";
      break;
    case '\'':
      Out += "&#39;";
      break;
    default:
      Out += C;
    }
  }
  return Out;
}

} // namespace Quorvel
