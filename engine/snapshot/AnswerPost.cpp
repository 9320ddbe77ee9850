#include "engine/snapshot/AnswerPost.h"

#include <webkit2/webkit2.h>

#include <array>
#include <map>
#include <random>
#include <string_view>
#include <utility>

namespace Quorvel {

namespace {

constexpr const char* AnswerScheme = "quorvel-answer";
constexpr gsize ReadStep = 1 << 20;

// The readings waiting for their answer, by key; only the main loop's thread touches them.
std::map<std::string, TAnswerPost*>& Waiting() {
  static std::map<std::string, TAnswerPost*> Posts;
  return Posts;
}

// 128 bits from the system's random source, as hex.
std::string NewKey() {
  std::random_device Source;
  std::string Key;
  for (int I = 0; I < 4; ++I) {
    std::array<char, 9> Part{};
    g_snprintf(Part.data(), Part.size(), "%08x", static_cast<unsigned>(Source()));
    Key += Part.data();
  }
  return Key;
}

void Refuse(WebKitURISchemeRequest* Request) {
  GError* Error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "%s", "no reading waits here");
  webkit_uri_scheme_request_finish_error(Request, Error);
  g_error_free(Error);
}

// The page's fetch learns only that the answer came; any page origin may learn that much.
void Acknowledge(WebKitURISchemeRequest* Request) {
  GInputStream* Stream = g_memory_input_stream_new();
  WebKitURISchemeResponse* Response = webkit_uri_scheme_response_new(Stream, 0);
  SoupMessageHeaders* Headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(Headers, "Access-Control-Allow-Origin", "*");
  webkit_uri_scheme_response_set_http_headers(Response, Headers);
  webkit_uri_scheme_response_set_content_type(Response, "text/plain");
  webkit_uri_scheme_request_finish_with_response(Request, Response);
  g_object_unref(Response);
  g_object_unref(Stream);
}

// The address is quorvel-answer://KEY/ and nothing more.
std::string KeyOf(WebKitURISchemeRequest* Request) {
  const std::string_view Uri = webkit_uri_scheme_request_get_uri(Request);
  const std::string Prefix = std::string(AnswerScheme) + "://";
  if (Uri.size() <= Prefix.size() + 1 || Uri.substr(0, Prefix.size()) != Prefix ||
      Uri.back() != '/')
    return {};
  return std::string(Uri.substr(Prefix.size(), Uri.size() - Prefix.size() - 1));
}

// Reads a request's body on a worker thread: it is in the program's memory already, but a
// copy of tens of megabytes would hold up a frame.
struct TBodyRead {
  std::string Key;
  WebKitURISchemeRequest* Request;
  GInputStream* Stream;
  GByteArray* Bytes = g_byte_array_new();
  bool Complete = false;
  TBodyRead(std::string K, WebKitURISchemeRequest* R, GInputStream* S)
      : Key(std::move(K)), Request(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(R))), Stream(S) {}
  ~TBodyRead() {
    g_byte_array_unref(Bytes);
    g_object_unref(Stream);
    g_object_unref(Request);
  }
  TBodyRead(const TBodyRead&) = delete;
  TBodyRead& operator=(const TBodyRead&) = delete;

  void Read() {
    for (;;) {
      const guint At = Bytes->len;
      g_byte_array_set_size(Bytes, At + ReadStep);
      gsize Got = 0;
      const gboolean Ok =
          g_input_stream_read_all(Stream, Bytes->data + At, ReadStep, &Got, nullptr, nullptr);
      g_byte_array_set_size(Bytes, static_cast<guint>(At + Got));
      if (!Ok || Got < ReadStep) {
        Complete = Ok;
        return;
      }
    }
  }
};

// Back on the main loop's thread: the answer goes to its reading if that still waits.
void BodyRead(GObject*, GAsyncResult* Result, gpointer) {
  auto* Read = static_cast<TBodyRead*>(g_task_get_task_data(G_TASK(Result)));
  const auto Found = Waiting().find(Read->Key);
  if (!Read->Complete || Found == Waiting().end())
    return Refuse(Read->Request);
  TAnswerPost* Post = Found->second;
  Waiting().erase(Found);
  Post->Arrive(std::exchange(Read->Bytes, g_byte_array_new()));
  Acknowledge(Read->Request);
}

void ServeAnswer(WebKitURISchemeRequest* Request, gpointer) {
  std::string Key = KeyOf(Request);
  const auto Found = Waiting().find(Key);
  GInputStream* Stream = Found == Waiting().end() ? nullptr : Found->second->Accept(Request);
  if (Stream == nullptr)
    return Refuse(Request);
  GTask* Task = g_task_new(nullptr, nullptr, BodyRead, nullptr);
  g_task_set_task_data(Task, new TBodyRead(std::move(Key), Request, Stream),
                       [](gpointer Read) { delete static_cast<TBodyRead*>(Read); });
  g_task_run_in_thread(Task, [](GTask*, gpointer, gpointer Read, GCancellable*) {
    static_cast<TBodyRead*>(Read)->Read();
  });
  g_object_unref(Task);
}

} // namespace

TAnswerPost::TAnswerPost(WebKitWebView* View)
    : FView(View), FKey(NewKey()), FUrl(std::string(AnswerScheme) + "://" + FKey + "/") {
  Waiting()[FKey] = this;
}

TAnswerPost::~TAnswerPost() {
  Waiting().erase(FKey);
  if (FBytes != nullptr)
    g_byte_array_unref(FBytes);
}

char* TAnswerPost::Take(std::size_t& Length) {
  if (FBytes == nullptr) {
    Length = 0;
    return nullptr;
  }
  Length = FBytes->len;
  return reinterpret_cast<char*>(g_byte_array_free(std::exchange(FBytes, nullptr), FALSE));
}

GInputStream* TAnswerPost::Accept(WebKitURISchemeRequest* Request) {
  const gchar* Method = webkit_uri_scheme_request_get_http_method(Request);
  if (FAccepted || Method == nullptr || std::string_view(Method) != "POST" ||
      webkit_uri_scheme_request_get_web_view(Request) != FView)
    return nullptr;
  GInputStream* Stream = webkit_uri_scheme_request_get_http_body(Request);
  FAccepted = Stream != nullptr;
  return Stream;
}

void TAnswerPost::Arrive(GByteArray* Bytes) {
  FBytes = Bytes;
  FArrived = true;
}

void TAnswerPost::Serve(WebKitWebContext* Context) {
  webkit_web_context_register_uri_scheme(Context, AnswerScheme, &ServeAnswer, nullptr, nullptr);
  WebKitSecurityManager* Security = webkit_web_context_get_security_manager(Context);
  // Reachable by fetch from pages of any origin, https ones included.
  webkit_security_manager_register_uri_scheme_as_cors_enabled(Security, AnswerScheme);
  webkit_security_manager_register_uri_scheme_as_secure(Security, AnswerScheme);
}

} // namespace Quorvel
