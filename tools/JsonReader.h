#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Quorvel {

// A JSON value as the tool's own answers hold them.
struct TJson {
  enum class TKind { Null, Boolean, Number, String, Array, Object };
  TKind Kind = TKind::Null;
  // The text of a string, number or boolean.
  std::string Text;
  // The items of an array; of an object, its member values, named by Names.
  std::vector<TJson> Items;
  std::vector<std::string> Names;

  // The member Name of an object; null when there is none.
  const TJson& operator[](std::string_view Name) const;
  bool IsNull() const { return Kind == TKind::Null; }
  // The strings of an array (other items are left out).
  std::vector<std::string> Strings() const;
};

// Parses one JSON text; raises an EOleError saying where it is not JSON.
TJson ParseJson(std::string_view Text);

} // namespace Quorvel
