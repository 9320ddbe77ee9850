/*
 * Answers a report line only when it lies in the link section, found by its headers, and starts
 * with a listed scheme.
 */
#include "analysis/ReportLinks.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace Quorvel {

namespace {

constexpr std::string_view LinkHeader = "［Aタグ］";
constexpr std::string_view NextHeader = "［IMGタグのALT文字］";

bool IsOpenedAddress(const std::string& Line) {
  static constexpr std::array<std::string_view, 6> Schemes{
      "http:", "https:", "ftp:", "file:", "quorvel:", "about:"};
  // Without the cast, UTF-8 bytes above 127 would be negative where char is signed and count as
  // blanks.
  if (std::any_of(Line.begin(), Line.end(),
                  [](char C) { return static_cast<unsigned char>(C) <= ' '; }))
    return false;
  return std::any_of(Schemes.begin(), Schemes.end(), [&](std::string_view Scheme) {
    return Line.size() > Scheme.size() &&
           std::equal(Scheme.begin(), Scheme.end(), Line.begin(),
                      [](char A, char B) { return A == (B >= 'A' && B <= 'Z' ? B + 32 : B); });
  });
}

} // namespace

std::string ReportLinkAddress(const std::vector<std::string>& Lines, int Line) {
  if (Line < 0 || static_cast<std::size_t>(Line) >= Lines.size())
    return {};
  const auto At = Lines.begin() + Line;
  // Searches upwards from the line before At, so base() is the line after the nearest header.
  const auto Header = std::find(std::make_reverse_iterator(At), Lines.rend(), LinkHeader);
  if (Header == Lines.rend())
    return {};
  const auto End = std::find(Header.base(), Lines.end(), NextHeader);
  if (At >= End || !IsOpenedAddress(*At))
    return {};
  return *At;
}

} // namespace Quorvel
