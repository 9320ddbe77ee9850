#include "engine/WebContext.h"

#include "engine/HomePage.h"

#include <webkit2/webkit2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace Quorvel {

namespace {

// "ja_JP.UTF-8" and its kin become "ja-JP"; the C locale names no language.
std::vector<std::string> LocaleLanguages() {
  std::vector<std::string> Languages;
  for (const gchar* const* Name = g_get_language_names(); *Name != nullptr; ++Name) {
    std::string Tag = *Name;
    if (Tag == "C" || Tag == "POSIX" || Tag.find_first_of(".@") != std::string::npos)
      continue;
    for (char& C : Tag)
      if (C == '_')
        C = '-';
    if (std::find(Languages.begin(), Languages.end(), Tag) == Languages.end())
      Languages.push_back(Tag);
  }
  return Languages;
}

void ApplyLocaleLanguages(WebKitWebContext* Context) {
  const std::vector<std::string> Languages = LocaleLanguages();
  if (Languages.empty())
    return;
  std::vector<const gchar*> Names;
  Names.reserve(Languages.size() + 1);
  for (const auto& L : Languages)
    Names.push_back(L.c_str());
  Names.push_back(nullptr);
  webkit_web_context_set_preferred_languages(Context, Names.data());
}

void ServeBuiltInPage(WebKitURISchemeRequest* Request, gpointer) {
  const gchar* Uri = webkit_uri_scheme_request_get_uri(Request);
  const std::optional<std::string> Page = BuiltInPage(Uri != nullptr ? Uri : "");
  if (!Page) {
    GError* Error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "%s", "ページが見つかりません");
    webkit_uri_scheme_request_finish_error(Request, Error);
    g_error_free(Error);
    return;
  }
  GBytes* Bytes = g_bytes_new(Page->data(), Page->size());
  GInputStream* Stream = g_memory_input_stream_new_from_bytes(Bytes);
  WebKitURISchemeResponse* Response =
      webkit_uri_scheme_response_new(Stream, static_cast<gint64>(Page->size()));
  webkit_uri_scheme_response_set_content_type(Response, "text/html; charset=utf-8");
  webkit_uri_scheme_request_finish_with_response(Request, Response);
  g_object_unref(Response);
  g_object_unref(Stream);
  g_bytes_unref(Bytes);
}

WebKitWebContext* SetUpContext() {
  WebKitWebContext* Context = webkit_web_context_get_default();
  webkit_web_context_set_sandbox_enabled(Context, TRUE);
  webkit_web_context_register_uri_scheme(Context, BuiltInScheme, &ServeBuiltInPage, nullptr,
                                         nullptr);
  webkit_security_manager_register_uri_scheme_as_local(
      webkit_web_context_get_security_manager(Context), BuiltInScheme);
  ApplyLocaleLanguages(Context);
  return Context;
}

} // namespace

WebKitWebContext* SharedWebContext() {
  static WebKitWebContext* const Context = SetUpContext();
  return Context;
}

} // namespace Quorvel
