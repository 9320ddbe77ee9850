#pragma once

#include <cstdint>

// The page script's answer, JSON text with flat arrays all, in this order:
//   {"t": [tagName, kind]...,
//    "d": [URL, base, title, lastModified, cookie, body, bodyText, first, count, frameFirst,
//          frameCount]...,
//    "f": [name, document]...,
//    "e": [place, up?, name?, id?, className?, extra...]...}
// Documents come in the order found (0 is the page itself), with the innerText of their
// body (a body element or a frame set) in bodyText; each document's elements are a
// contiguous run of the element table in document order. An element's place is
// (tag * PresentSpan + present) * UpSpan + up: tag indexes the tag table; present says which
// of name, id and className follow, the others being empty; up says how many of the elements
// open before it close first (UpFollows: the count follows as up), the parent being the one
// still open then (a document's first element has up 0 and no parent). The tag's kind says
// which extra values follow. An href is a marker and the rest: "=" the address as it stands,
// "+" the rest after the document's base, "#" the fragment after the document's URL without
// its own. Any value may be {"x": text}: the read failed in the page with that text.
//
// A posted answer may come after long texts posted apart, each the UTF-16 units of a body
// text: a bodyText given as a number is the next of them, that many units long. It may also
// come after parts of its element table, each {"t": [the tag table so far], "e": [whole
// elements]}: the table is the parts' in their order and then the answer's own "e".
//
// Both sides take their numbers from here: the page script gets them as its first argument.
namespace Quorvel::AnswerFormat {

inline constexpr std::int64_t UpSpan = 4;
inline constexpr std::int64_t UpFollows = UpSpan - 1;
inline constexpr std::int64_t PresentSpan = 8;
inline constexpr std::int64_t PresentName = 1;
inline constexpr std::int64_t PresentId = 2;
inline constexpr std::int64_t PresentClass = 4;

// The extra values of an element by its tag's kind.
enum TKind : std::uint8_t {
  KindPlain, // none
  KindText,  // innerText
  KindLink,  // href, innerText
  KindImage, // alt
  KindMeta,  // httpEquiv, content
};

} // namespace Quorvel::AnswerFormat
