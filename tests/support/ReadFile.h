#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace QuorvelTest {

// The whole content of a file, as bytes ("" when it cannot be read).
inline std::string ReadFile(const std::filesystem::path& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::ostringstream Text;
  Text << In.rdbuf();
  return Text.str();
}

} // namespace QuorvelTest
