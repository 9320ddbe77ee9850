#pragma once

#include <gtest/gtest.h>

#include <string>

namespace QuorvelTest {

// Names each case of a parameterized test after its Name field.
struct TCaseName {
  template <typename TParam>
  std::string operator()(const testing::TestParamInfo<TParam>& Info) const {
    return std::string(Info.param.Name);
  }
};
inline constexpr TCaseName CaseName;

} // namespace QuorvelTest
