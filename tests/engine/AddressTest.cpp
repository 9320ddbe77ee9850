/*
 * Checks how typed text becomes a URI, what the built-in home page holds and which addresses it
 * answers to, and how the crash page shows an address.
 */
#include "engine/Address.h"
#include "engine/CrashPage.h"
#include "engine/HomePage.h"

#include <gtest/gtest.h>

namespace {

using Quorvel::TypedAddressToUri;

TEST(TypedAddressTest, CompletesAsAnAddressLineDoes) {
  const struct {
    const char* Typed;
    const char* Uri;
  } Cases[] = {
      {"example.com", "http://example.com"},
      {"  example.com/a?b=1  ", "http://example.com/a?b=1"},
      {"localhost:8080/x", "http://localhost:8080/x"},
      {"127.0.0.1:5000", "http://127.0.0.1:5000"},
      {"https://example.com/", "https://example.com/"},
      {"about:blank", "about:blank"},
      {"quorvel://home/", "quorvel://home/"},
      {"mailto:someone@example.com", "mailto:someone@example.com"},
      {"/tmp/a b/ページ.html", "file:///tmp/a%20b/%E3%83%9A%E3%83%BC%E3%82%B8.html"},
      {"/tmp/x#y?.html", "file:///tmp/x%23y%3F.html"},
      {"", ""},
      {" \t ", ""},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(TypedAddressToUri(C.Typed), C.Uri) << C.Typed;
}

TEST(HomePageTest, CarriesItsFrameInside) {
  const std::string Page = *Quorvel::BuiltInPage(Quorvel::HomePageUrl);
  // The placeholder must be gone, its place taken by the frame's markup, escaped to fit inside the
  // srcdoc attribute.
  EXPECT_EQ(Page.find("@FRAME@"), std::string::npos);
  EXPECT_NE(Page.find("srcdoc=\"&lt;!DOCTYPE html&gt;"), std::string::npos);
  for (const char* Outside : {"src=\"http", "src='http", "href=\"http", "url(http"})
    EXPECT_EQ(Page.find(Outside), std::string::npos) << "nothing from the network";
}

// A query or fragment still finds the page; a longer path or another host does not.
TEST(HomePageTest, IsServedForItsAddressesOnly) {
  EXPECT_TRUE(Quorvel::BuiltInPage("quorvel://home/"));
  EXPECT_TRUE(Quorvel::BuiltInPage("quorvel://home/?x#y"));
  EXPECT_FALSE(Quorvel::BuiltInPage("quorvel://home/frame"));
  EXPECT_FALSE(Quorvel::BuiltInPage("quorvel://home/../etc/passwd"));
  EXPECT_FALSE(Quorvel::BuiltInPage("quorvel://other/"));
}

TEST(HomePageTest, CrashedPageEscapesTheAddress) {
  const std::string Page = Quorvel::CrashedPage("http://x/<script>alert('&')</script>");
  // This searches the whole page, so the page can have no script tag of its own either.
  EXPECT_EQ(Page.find("<script>"), std::string::npos);
  EXPECT_NE(Page.find("&lt;script&gt;alert(&#39;&amp;&#39;)&lt;/script&gt;"), std::string::npos);
}

} // namespace
