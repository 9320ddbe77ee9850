/*
 * Builds HTML pages in memory for the benchmarks. The generators keep a running count of elements,
 * append markup until it reaches the number asked for, and hand the body to Document, which wraps
 * it in the html, head and body tags; LargeTextPage counts bytes instead. Nothing is random, so
 * equal arguments give equal pages and runs stay comparable.
 */
#include "bench/PageShapes.h"

#include <sstream>

namespace Quorvel::Bench {

namespace {

// The document around Body; it adds 5 elements (html, head, title, meta, body).
std::string Document(int Elements, const std::string& Body) {
  // Elements only goes into the title and does not limit Body. WindowBench's OpenPage waits for a
  // tab caption that starts with this title's fixed words, so the two must change together.
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>生成ページ " +
         std::to_string(Elements) + "</title></head><body>" + Body + "</body></html>";
}

std::string MixedBody(int Elements) {
  std::ostringstream Html;
  Html << "<div id=\"page\" class=\"wrapper\"><main class=\"content\">";
  // Document's 5 elements plus the div and main opened above.
  int Made = 7;
  for (int Section = 0; Made < Elements; ++Section) {
    // Section 10 closes group g0 and opens g10; section 0 has no group to close.
    if (Section % 10 == 0)
      Html << (Section ? "</div>" : "") << "<div class=\"group\" id=\"g" << Section << "\">",
          ++Made;
    Html << "<section class=\"item\" id=\"s" << Section << "\"><h1>見出し " << Section
         << "</h1><p class=\"text\">本文の文章 " << Section << " <b>太字</b> と <a href=\"#s"
         << Section << "\">リンク</a>。</p><ul class=\"list\"><li><a href=\"/p/" << Section
         << "\" name=\"n" << Section << "\">項目</a></li><li>ふつうの項目</li></ul>"
         << "<img alt=\"画像 " << Section << "\" width=\"1\" height=\"1\"></section>";
    // A section is written whole, so the page can run over: 18 gives 7 + 1 + 10 = 18 elements, but
    // 19 gives 28.
    Made += 10;
  }
  Html << "</div></main></div>";
  return Html.str();
}

// Makes a document fit a double-quoted srcdoc attribute, where a bare quote would end the value.
std::string Escaped(const std::string& Text) {
  std::string Out;
  Out.reserve(Text.size() + Text.size() / 8);
  for (const char C : Text)
    if (C == '&')
      Out += "&amp;";
    else if (C == '"')
      Out += "&quot;";
    else
      Out += C;
  return Out;
}

} // namespace

std::string MixedPage(int Elements) {
  return Document(Elements, MixedBody(Elements));
}

std::string TextHeavyPage(int Elements) {
  std::ostringstream Html;
  // A paragraph is three elements: p, b and i.
  for (int Made = 5, P = 0; Made < Elements; Made += 3, ++P)
    Html << "<p>第" << P << "段落。ここには長い本文が続きます。The quick brown fox jumps over "
         << "the lazy dog, again and again, while the page goes on with <b>強調された語句 " << P
         << "</b> and more plain words that nobody marks up in any way at all, "
         << "本文の続き、さらに続く文章、<i>斜体の語 " << P << "</i> そして段落の終わり。</p>\n";
  return Document(Elements, Html.str());
}

std::string LinkHeavyPage(int Elements) {
  std::ostringstream Html;
  int Made = 5;
  for (int List = 0; Made < Elements; ++List) {
    Html << "<ul class=\"links\">";
    ++Made;
    for (int I = 0; I < 50 && Made < Elements; ++I, Made += 2) {
      // Numbering runs on across lists, so the second list starts at 50, and 50 % 3 = 2 makes that
      // link an anchor.
      const int N = List * 50 + I;
      const char* Href = N % 3 == 0   ? "https://example.org/articles/"
                         : N % 3 == 1 ? "pages/item-"
                                      : "#anchor-";
      Html << "<li><a href=\"" << Href << N << "\">リンクの文字 " << N << "</a></li>";
    }
    Html << "</ul>\n";
  }
  return Document(Elements, Html.str());
}

std::string DeepPage(int Elements) {
  constexpr int Depth = 200;
  std::ostringstream Html;
  for (int Made = 5, Chain = 0; Made < Elements; ++Chain) {
    // The last chain takes what is left: 305 elements give chains of 200 and 100.
    const int Levels = std::min(Depth, Elements - Made);
    for (int L = 0; L < Levels; ++L)
      Html << "<div class=\"level\">段 " << L;
    for (int L = 0; L < Levels; ++L)
      Html << "</div>";
    Html << '\n';
    Made += Levels;
  }
  return Document(Elements, Html.str());
}

std::string WidePage(int Elements) {
  std::ostringstream Html;
  for (int Made = 5, I = 0; Made < Elements; ++Made, ++I)
    Html << "<span id=\"w" << I << "\">語 " << I << "</span>";
  return Document(Elements, Html.str());
}

std::string FramesPage(int Elements) {
  constexpr int Frames = 4;
  std::string Body;
  // What remains after the outer document and the iframes, split evenly and rounded down: 100,000
  // gives 24,997.
  const int Each = (Elements - 5 - Frames) / Frames;
  for (int F = 0; F < Frames; ++F)
    Body += "<iframe name=\"f" + std::to_string(F) + "\" srcdoc=\"" +
            Escaped(Document(Each, MixedBody(Each - 5))) + "\"></iframe>\n";
  return Document(Elements, Body);
}

const std::vector<TPageShape>& PageShapes() {
  // Built on the first call and kept until exit, so the returned reference stays valid.
  static const std::vector<TPageShape> Shapes = {
      {"mixed", MixedPage}, {"text", TextHeavyPage}, {"links", LinkHeavyPage},
      {"deep", DeepPage},   {"wide", WidePage},      {"frames", FramesPage},
  };
  return Shapes;
}

std::string LargeTextPage(std::size_t Bytes) {
  const std::string Paragraph =
      "<p>大きな本文の段落です。The text goes on for a while, with words and spaces, so that "
      "the whole body text is many megabytes long once every paragraph is counted.</p>\n";
  std::string Body;
  // The loop overshoots by less than one paragraph, so this reserve prevents reallocation.
  Body.reserve(Bytes + Paragraph.size());
  while (Body.size() < Bytes)
    Body += Paragraph;
  return Document(static_cast<int>(Bytes / Paragraph.size()), Body);
}

} // namespace Quorvel::Bench
