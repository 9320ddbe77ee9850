/*
 * Gives tests one assertion over two lists of lines, whose failure message shows a single position
 * and its texts, or the two sizes, instead of both whole lists.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace QuorvelTest {

// Compares line lists and names the first line that differs.
inline testing::AssertionResult SameLines(const std::vector<std::string>& Actual,
                                          const std::vector<std::string>& Expected) {
  const std::size_t Common = std::min(Actual.size(), Expected.size());
  for (std::size_t I = 0; I < Common; ++I)
    if (Actual[I] != Expected[I])
      return testing::AssertionFailure()
             << "line " << I << ": " << testing::PrintToString(Actual[I]) << ", expected "
             << testing::PrintToString(Expected[I]);
  // Reached only when the shared part matches, so the first extra line is at index Common: 2
  // actual lines against 3 expected reports Expected[2].
  if (Actual.size() != Expected.size())
    return testing::AssertionFailure()
           << Actual.size() << " lines, expected " << Expected.size() << "; first extra: "
           << testing::PrintToString(Actual.size() > Common ? Actual[Common] : Expected[Common]);
  return testing::AssertionSuccess();
}

} // namespace QuorvelTest
