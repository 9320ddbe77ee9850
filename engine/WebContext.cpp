#include "engine/WebContext.h"

#include "engine/HomePage.h"
#include "engine/snapshot/AnswerPost.h"

#include <webkit2/webkit2.h>

#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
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

// Only the program and the built-in pages reach the scheme: a request made while the view
// shows a page of another scheme (its fetch, frame or image) is refused.
bool AskedByOwnPage(WebKitURISchemeRequest* Request) {
  WebKitWebView* View = webkit_uri_scheme_request_get_web_view(Request);
  const gchar* Shown = View != nullptr ? webkit_web_view_get_uri(View) : nullptr;
  return Shown == nullptr || *Shown == '\0' ||
         std::string_view(Shown).starts_with(std::string(BuiltInScheme) + ":");
}

void ServeBuiltInPage(WebKitURISchemeRequest* Request, gpointer) {
  const gchar* Uri = webkit_uri_scheme_request_get_uri(Request);
  const bool Allowed = AskedByOwnPage(Request);
  const std::optional<std::string> Page =
      Allowed ? BuiltInPage(Uri != nullptr ? Uri : "") : std::nullopt;
  if (!Page) {
    GError* Error =
        Allowed ? g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "%s", "ページが見つかりません")
                : g_error_new(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, "%s",
                              "このページからは開けません");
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

// A web process whose footprint passes half its memory limit (WebKit's 3 GB by default)
// scavenges its heap on its main thread. After the analysis of a page of 50 MB of text, a
// process of 2.3 GB, that scavenging was measured to keep the page from answering for
// minutes, every later analysis of it failing at its time limit, and to go on after the
// program ended. So the limit grows with the machine: half its memory, never less than
// WebKit's own.
WebKitMemoryPressureSettings* MemorySettings() {
  WebKitMemoryPressureSettings* Settings = webkit_memory_pressure_settings_new();
  const long Pages = sysconf(_SC_PHYS_PAGES), PageSize = sysconf(_SC_PAGESIZE);
  if (Pages > 0 && PageSize > 0) {
    const auto HalfMiB = static_cast<guint>(
        std::min<long long>(static_cast<long long>(Pages) / 2 * PageSize >> 20, G_MAXUINT));
    webkit_memory_pressure_settings_set_memory_limit(
        Settings, std::max(HalfMiB, webkit_memory_pressure_settings_get_memory_limit(Settings)));
  }
  return Settings;
}

WebKitWebContext* SetUpContext() {
  WebKitMemoryPressureSettings* Memory = MemorySettings();
  auto* Context = WEBKIT_WEB_CONTEXT(
      g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "memory-pressure-settings", Memory, nullptr));
  webkit_memory_pressure_settings_free(Memory);
  webkit_web_context_set_sandbox_enabled(Context, TRUE);
  webkit_web_context_register_uri_scheme(Context, BuiltInScheme, &ServeBuiltInPage, nullptr,
                                         nullptr);
  WebKitSecurityManager* Security = webkit_web_context_get_security_manager(Context);
  webkit_security_manager_register_uri_scheme_as_local(Security, BuiltInScheme);
  webkit_security_manager_register_uri_scheme_as_display_isolated(Security, BuiltInScheme);
  TAnswerPost::Serve(Context);
  ApplyLocaleLanguages(Context);
  return Context;
}

} // namespace

WebKitWebContext* SharedWebContext() {
  static WebKitWebContext* const Context = SetUpContext();
  return Context;
}

} // namespace Quorvel
