#pragma once

#include <glib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace QuorvelTest {

// The folder of the test fixtures (tests/fixtures); CTest names it in QUORVEL_FIXTURES.
inline std::filesystem::path FixturesDir() {
  if (const char* Dir = std::getenv("QUORVEL_FIXTURES"))
    return Dir;
  return std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures";
}

// A fixture file by its path below the fixtures folder ("browser/alert.html").
inline std::filesystem::path FixtureFile(const std::string& Relative) {
  return FixturesDir() / Relative;
}

// The file: address of a fixture file.
inline std::string FixtureUrl(const std::string& Relative) {
  gchar* Uri =
      g_filename_to_uri(std::filesystem::absolute(FixtureFile(Relative)).c_str(), nullptr, nullptr);
  std::string Result = Uri != nullptr ? Uri : "";
  g_free(Uri);
  return Result;
}

} // namespace QuorvelTest
