#include "engine/Address.h"

#include "platform/StrUtils.h"

#include <glib.h>

#include <cctype>

namespace Quorvel {

namespace {

bool IsSchemeChar(char C) {
  // The cast matters because isalnum is undefined for negative values, which bytes of UTF-8 text
  // can be.
  return std::isalnum(static_cast<unsigned char>(C)) != 0 || C == '+' || C == '-' || C == '.';
}

// "name:rest" where name is a scheme, unless rest is a port ("localhost:8080/x").
bool HasScheme(std::string_view Address) {
  const std::size_t Colon = Address.find(':');
  if (Colon == std::string_view::npos || Colon == 0 ||
      std::isalpha(static_cast<unsigned char>(Address[0])) == 0)
    return false;
  for (std::size_t I = 0; I < Colon; ++I)
    if (!IsSchemeChar(Address[I]))
      return false;
  std::size_t End = Colon + 1;
  while (End < Address.size() && std::isdigit(static_cast<unsigned char>(Address[End])) != 0)
    ++End;
  // A port needs at least one digit and a proper end after it: "host:80" has a port, while
  // "about:blank" and "tel:12-34" have schemes.
  const bool Port = End > Colon + 1 && (End == Address.size() || Address[End] == '/' ||
                                        Address[End] == '?' || Address[End] == '#');
  return !Port;
}

std::string FileUri(const std::string& Path) {
  GError* Error = nullptr;
  gchar* Uri = g_filename_to_uri(Path.c_str(), nullptr, &Error);
  if (Uri == nullptr) {
    // GLib sets Error whenever it returns null.
    g_error_free(Error);
    return "file://" + Path;
  }
  std::string Result = Uri;
  g_free(Uri);
  return Result;
}

} // namespace

std::string TypedAddressToUri(std::string_view Typed) {
  std::string Address = Trim(Typed);
  if (Address.empty())
    return {};
  if (Address[0] == '/')
    return FileUri(Address);
  if (HasScheme(Address))
    return Address;
  return "http://" + Address;
}

} // namespace Quorvel
