#include "engine/snapshot/AnswerPost.h"

#include "engine/snapshot/ScriptRunner.h"
#include "platform/CleanText.h"
#include "platform/WideString.h"

#include <JavaScriptCore/JavaScript.h>
#include <webkit2/webkit2.h>

#include <array>
#include <charconv>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string_view>
#include <utility>

namespace Quorvel {

namespace {

constexpr const char* AnswerScheme = "quorvel-answer";
constexpr const char* AnswerHandler = "quorvelAnswer";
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

// The address is quorvel-answer://KEY/, the answer's, or quorvel-answer://KEY/?L (with L long
// texts) or quorvel-answer://KEY/?L,P (and P parts of its element table); quorvel-answer://KEY/N,
// that of its long text N, which comes as a message; or quorvel-answer://KEY/eN, that of its
// part N; and nothing more.
struct TAddress {
  std::string Key;
  TAnswerPost::TPart Kind = TAnswerPost::TPart::Answer;
  int Number = 0;
  int LongTexts = 0;
  int ElementParts = 0;
};

// A number as the page script writes it: decimal digits, no sign, no leading zero.
std::optional<int> NumberOf(std::string_view Text) {
  int Number = 0;
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Number);
  if (Text.empty() || Error != std::errc() || End != Text.data() + Text.size() || Number < 0 ||
      (Text[0] == '0' && Text.size() > 1))
    return std::nullopt;
  return Number;
}

// The counts of an answer's address after its "?".
bool ReadCounts(std::string_view Counts, TAddress& Address) {
  const std::size_t Comma = Counts.find(',');
  const std::optional<int> LongTexts = NumberOf(Counts.substr(0, Comma));
  const std::optional<int> Parts =
      Comma == std::string_view::npos ? 0 : NumberOf(Counts.substr(Comma + 1));
  if (!LongTexts || !Parts)
    return false;
  Address.LongTexts = *LongTexts;
  Address.ElementParts = *Parts;
  return true;
}

std::optional<TAddress> AddressOf(std::string_view Uri) {
  using TPart = TAnswerPost::TPart;
  const std::string Prefix = std::string(AnswerScheme) + "://";
  if (Uri.substr(0, Prefix.size()) != Prefix)
    return std::nullopt;
  const std::string_view Rest = Uri.substr(Prefix.size());
  const std::size_t Slash = Rest.find('/');
  if (Slash == 0 || Slash == std::string_view::npos)
    return std::nullopt;
  TAddress Address{std::string(Rest.substr(0, Slash))};
  const std::string_view Part = Rest.substr(Slash + 1);
  if (Part.empty())
    return Address;
  if (Part[0] == '?')
    return ReadCounts(Part.substr(1), Address) ? std::optional(Address) : std::nullopt;
  Address.Kind = Part[0] == 'e' ? TPart::Elements : TPart::LongText;
  const std::optional<int> Number = NumberOf(Part.substr(Address.Kind == TPart::Elements));
  if (!Number)
    return std::nullopt;
  Address.Number = *Number;
  return Address;
}

// Reads a request's body on a worker thread: it is in the program's memory already, but a
// copy of tens of megabytes would hold up a frame. A part of the element table is read there
// too, while the page reads on.
struct TBodyRead {
  TAddress Address;
  WebKitURISchemeRequest* Request;
  GInputStream* Stream;
  GByteArray* Bytes = g_byte_array_new();
  ElementPartPtr Part;
  bool Complete = false;
  TBodyRead(TAddress A, WebKitURISchemeRequest* R, GInputStream* S)
      : Address(std::move(A)), Request(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(R))), Stream(S) {}
  ~TBodyRead() {
    g_byte_array_unref(Bytes);
    g_object_unref(Stream);
    g_object_unref(Request);
  }
  TBodyRead(const TBodyRead&) = delete;
  TBodyRead& operator=(const TBodyRead&) = delete;

  void Read() {
    ReadBytes();
    if (Complete && Address.Kind == TAnswerPost::TPart::Elements)
      Part = ReadElementPart({reinterpret_cast<const char*>(Bytes->data), Bytes->len});
  }

  void ReadBytes() {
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

// Parts of the element table joined onto those before them on a worker thread: copied as
// they come, while the page reads on, they leave the answer nothing to copy but its own.
struct TPartJoin {
  std::string Key;
  ElementPartPtr Joined;
  std::vector<ElementPartPtr> Parts;
  std::size_t Taken = 0;
  void Run() {
    while (Taken < Parts.size() && JoinElementPart(Joined, Parts[Taken]))
      ++Taken;
  }
};

void PartsJoined(GObject*, GAsyncResult* Result, gpointer) {
  auto* Join = static_cast<TPartJoin*>(g_task_get_task_data(G_TASK(Result)));
  const auto Found = Waiting().find(Join->Key);
  if (Found == Waiting().end())
    return;
  std::vector<ElementPartPtr> Left(std::make_move_iterator(Join->Parts.begin() + Join->Taken),
                                   std::make_move_iterator(Join->Parts.end()));
  Found->second->ArriveJoined(std::move(Join->Joined), static_cast<int>(Join->Taken),
                              std::move(Left));
}

// Back on the main loop's thread: the answer goes to its reading if that still waits.
void BodyRead(GObject*, GAsyncResult* Result, gpointer) {
  auto* Read = static_cast<TBodyRead*>(g_task_get_task_data(G_TASK(Result)));
  const auto Found = Waiting().find(Read->Address.Key);
  if (!Read->Complete || Found == Waiting().end())
    return Refuse(Read->Request);
  TAnswerPost* Post = Found->second;
  const TAddress& Address = Read->Address;
  if (Address.Kind == TAnswerPost::TPart::Elements) {
    Post->ArriveElements(Address.Number, std::move(Read->Part));
    return Post->AcknowledgePart(Read->Request);
  }
  Post->Arrive(std::exchange(Read->Bytes, g_byte_array_new()), Address.LongTexts,
               Address.ElementParts);
  Post->AcknowledgeAnswer(Read->Request);
}

void ServeAnswer(WebKitURISchemeRequest* Request, gpointer) {
  std::optional<TAddress> Address = AddressOf(webkit_uri_scheme_request_get_uri(Request));
  if (Address && Address->Kind == TAnswerPost::TPart::LongText)
    Address.reset();
  const auto Found = Address ? Waiting().find(Address->Key) : Waiting().end();
  GInputStream* Stream = Found == Waiting().end()
                             ? nullptr
                             : Found->second->Accept(Request, Address->Kind, Address->Number);
  if (Stream == nullptr)
    return Refuse(Request);
  GTask* Task = g_task_new(nullptr, nullptr, BodyRead, nullptr);
  g_task_set_task_data(Task, new TBodyRead(std::move(*Address), Request, Stream),
                       [](gpointer Read) { delete static_cast<TBodyRead*>(Read); });
  g_task_run_in_thread(Task, [](GTask*, gpointer, gpointer Read, GCancellable*) {
    static_cast<TBodyRead*>(Read)->Read();
  });
  g_object_unref(Task);
}

// A string of the engine's script interface, released when it goes; such a string may be read
// and released on any thread.
struct TReleaseText {
  void operator()(OpaqueJSString* Text) const { JSStringRelease(Text); }
};
using TTextRef = std::unique_ptr<OpaqueJSString, TReleaseText>;

// The text at Index of a message; none where there is no text. Its characters are made
// UTF-16 here if they are not already.
TTextRef TextAt(JSContextRef Context, JSObjectRef Message, unsigned Index) {
  const JSValueRef Value = JSObjectGetPropertyAtIndex(Context, Message, Index, nullptr);
  if (Value == nullptr || !JSValueIsString(Context, Value))
    return nullptr;
  TTextRef Text(JSValueToStringCopy(Context, Value, nullptr));
  if (Text)
    JSStringGetCharactersPtr(Text.get());
  return Text;
}

std::u16string UnitsOf(const TTextRef& Text) {
  const std::size_t Length = JSStringGetLength(Text.get());
  if (Length == 0)
    return {};
  return {reinterpret_cast<const char16_t*>(JSStringGetCharactersPtr(Text.get())), Length};
}

// A long text taken from its message, copied out of the engine's string and its unpaired
// surrogates made "?" on a worker thread: a text of tens of megabytes would hold up a frame.
// The first one's clean form is made there too, while the page walks on, where the report
// would make it after the walk.
// The message's value is kept from the engine's collector until then, as the string may be
// a view of its characters, and let go on the main loop's thread.
struct TLongText {
  TAddress Address;
  JSGlobalContextRef Context;
  JSValueRef Value;
  TTextRef Text;
  std::u16string Units;
  std::unique_ptr<TCleanText> Clean;
  TLongText(TAddress A, JSGlobalContextRef C, JSValueRef V, TTextRef T)
      : Address(std::move(A)), Context(JSGlobalContextRetain(C)), Value(V), Text(std::move(T)) {
    JSValueProtect(Context, Value);
  }
  ~TLongText() { Release(); }
  TLongText(const TLongText&) = delete;
  TLongText& operator=(const TLongText&) = delete;
  void Make() {
    Units = UnitsOf(Text);
    MakeWellFormed(Units);
    if (Address.Number == 0)
      Clean = std::make_unique<TCleanText>(MakeCleanText(Units));
  }
  void Release() {
    if (Context == nullptr)
      return;
    Text.reset();
    JSValueUnprotect(Context, Value);
    JSGlobalContextRelease(std::exchange(Context, nullptr));
  }
};

void LongTextMade(GObject*, GAsyncResult* Result, gpointer) {
  auto* Text = static_cast<TLongText*>(g_task_get_task_data(G_TASK(Result)));
  Text->Release();
  const auto Found = Waiting().find(Text->Address.Key);
  if (Found != Waiting().end())
    Found->second->ArriveLongText(Text->Address.Number, std::move(Text->Units),
                                  std::move(Text->Clean));
}

// A message of the snapshot's world is its address and its text. The script values of the
// engine's own interface come only as UTF-8, which would cost a conversion each way and lose
// the text's unpaired surrogates: the older one gives the text as the engine keeps it.
void MessageReceived(WebKitUserContentManager* Manager, WebKitJavascriptResult* Result, gpointer) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  const JSGlobalContextRef Context = webkit_javascript_result_get_global_context(Result);
  const JSValueRef Value = webkit_javascript_result_get_value(Result);
  G_GNUC_END_IGNORE_DEPRECATIONS
  if (Context == nullptr || Value == nullptr || !JSValueIsObject(Context, Value))
    return;
  const JSObjectRef Message = JSValueToObject(Context, Value, nullptr);
  const TTextRef Uri = TextAt(Context, Message, 0);
  std::optional<TAddress> Address = Uri ? AddressOf(Utf16ToUtf8(UnitsOf(Uri))) : std::nullopt;
  TTextRef Text = TextAt(Context, Message, 1);
  if (!Address || Address->Kind != TAnswerPost::TPart::LongText || !Text)
    return;
  const auto Found = Waiting().find(Address->Key);
  if (Found == Waiting().end() || !Found->second->AcceptLongText(Manager, Address->Number))
    return;
  GTask* Task = g_task_new(nullptr, nullptr, LongTextMade, nullptr);
  g_task_set_task_data(Task, new TLongText(std::move(*Address), Context, Value, std::move(Text)),
                       [](gpointer Long) { delete static_cast<TLongText*>(Long); });
  g_task_run_in_thread(Task, [](GTask*, gpointer, gpointer Long, GCancellable*) {
    static_cast<TLongText*>(Long)->Make();
  });
  g_object_unref(Task);
}

// Takes the messages of the snapshot's world of the views of Manager, from the first reading
// of one of them on.
void Listen(WebKitUserContentManager* Manager) {
  if (g_object_get_data(G_OBJECT(Manager), AnswerHandler) != nullptr)
    return;
  g_object_set_data(G_OBJECT(Manager), AnswerHandler, GINT_TO_POINTER(1));
  g_signal_connect(Manager, "script-message-received::quorvelAnswer", G_CALLBACK(MessageReceived),
                   nullptr);
  webkit_user_content_manager_register_script_message_handler_in_world(Manager, AnswerHandler,
                                                                       SnapshotWorld);
}

} // namespace

TAnswerPost::TAnswerPost(WebKitWebView* View)
    : FView(View), FKey(NewKey()), FUrl(std::string(AnswerScheme) + "://" + FKey + "/") {
  Waiting()[FKey] = this;
  Listen(webkit_web_view_get_user_content_manager(View));
}

TAnswerPost::~TAnswerPost() {
  Waiting().erase(FKey);
  if (FHeldAnswer != nullptr) {
    Refuse(FHeldAnswer);
    g_object_unref(FHeldAnswer);
  }
  for (WebKitURISchemeRequest* Request : FHeldParts) {
    Refuse(Request);
    g_object_unref(Request);
  }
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

namespace {

// Whether Parts holds those numbered 0 to Count - 1: each number is taken once, so that they
// are all there when Count - 1 is the Count-th.
template <typename T> bool AllThere(const std::map<int, T>& Parts, int Count) {
  const auto Last = Parts.find(Count - 1);
  return Count == 0 || (Last != Parts.end() && std::distance(Parts.begin(), Last) == Count - 1);
}

} // namespace

void TAnswerPost::CheckArrived() {
  FArrived = FAnswerArrived && AllThere(FLongTexts, FLongTextCount) && PartsThere();
}

bool TAnswerPost::PartsThere() const {
  if (FJoining)
    return false;
  for (int Number = FJoinedCount; Number < FElementPartCount; ++Number)
    if (!FElementParts.contains(Number))
      return false;
  return true;
}

// One join at a time, of the parts that follow those joined: they join in their order.
void TAnswerPost::JoinParts() {
  if (FJoining || FJoinEnded || !FElementParts.contains(FJoinedCount))
    return;
  auto* Join = new TPartJoin{FKey, std::move(FJoinedParts), {}};
  for (auto Next = FElementParts.find(FJoinedCount);
       Next != FElementParts.end() &&
       Next->first == FJoinedCount + static_cast<int>(Join->Parts.size());
       Next = FElementParts.erase(Next))
    Join->Parts.push_back(std::move(Next->second));
  FJoining = true;
  GTask* Task = g_task_new(nullptr, nullptr, PartsJoined, nullptr);
  g_task_set_task_data(Task, Join, [](gpointer Data) { delete static_cast<TPartJoin*>(Data); });
  g_task_run_in_thread(Task, [](GTask*, gpointer, gpointer Data, GCancellable*) {
    static_cast<TPartJoin*>(Data)->Run();
  });
  g_object_unref(Task);
}

void TAnswerPost::ArriveJoined(ElementPartPtr Joined, int JoinedCount,
                               std::vector<ElementPartPtr> Left) {
  FJoining = false;
  FJoinedParts = std::move(Joined);
  FJoinedCount += JoinedCount;
  for (std::size_t I = 0; I < Left.size(); ++I)
    FElementParts[FJoinedCount + static_cast<int>(I)] = std::move(Left[I]);
  FJoinEnded = !Left.empty();
  CheckArrived();
  JoinParts();
  if (FJoining)
    return;
  for (WebKitURISchemeRequest* Request : std::exchange(FHeldParts, {})) {
    Acknowledge(Request);
    g_object_unref(Request);
  }
}

void TAnswerPost::AcknowledgePart(WebKitURISchemeRequest* Request) {
  if (!FJoining)
    return Acknowledge(Request);
  FHeldParts.push_back(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(Request)));
}

std::vector<std::u16string> TAnswerPost::TakeLongTexts() {
  std::vector<std::u16string> Texts;
  for (auto& [Number, Text] : FLongTexts)
    if (Number < FLongTextCount)
      Texts.push_back(std::move(Text));
  FLongTexts.clear();
  return Texts;
}

std::vector<ElementPartPtr> TAnswerPost::TakeElementParts() {
  std::vector<ElementPartPtr> Parts;
  // Parts beyond those the answer counts are left out, unless they were joined already.
  if (FJoinedCount > FElementPartCount)
    Parts.push_back(MalformedElementPart("部分の数が合いません"));
  else if (FJoinedParts)
    Parts.push_back(std::move(FJoinedParts));
  FJoinedParts.reset();
  for (auto& [Number, Part] : FElementParts)
    if (Number < FElementPartCount)
      Parts.push_back(std::move(Part));
  FElementParts.clear();
  return Parts;
}

GInputStream* TAnswerPost::Accept(WebKitURISchemeRequest* Request, TPart Kind, int Number) {
  const gchar* Method = webkit_uri_scheme_request_get_http_method(Request);
  const bool Taken = Kind == TPart::Answer ? FAccepted : FElementsAccepted.contains(Number);
  if (Arrived() || Taken || Method == nullptr || std::string_view(Method) != "POST" ||
      webkit_uri_scheme_request_get_web_view(Request) != FView)
    return nullptr;
  GInputStream* Stream = webkit_uri_scheme_request_get_http_body(Request);
  if (Stream == nullptr)
    return nullptr;
  if (Kind == TPart::Answer)
    FAccepted = true;
  else
    FElementsAccepted.insert(Number);
  return Stream;
}

bool TAnswerPost::AcceptLongText(WebKitUserContentManager* Manager, int Number) {
  if (Arrived() || FLongAccepted.contains(Number) ||
      webkit_web_view_get_user_content_manager(FView) != Manager)
    return false;
  FLongAccepted.insert(Number);
  return true;
}

void TAnswerPost::Arrive(GByteArray* Bytes, int LongTexts, int ElementParts) {
  FBytes = Bytes;
  FAnswerArrived = true;
  FLongTextCount = LongTexts;
  FElementPartCount = ElementParts;
  CheckArrived();
}

void TAnswerPost::ArriveLongText(int Number, std::u16string Text,
                                 std::unique_ptr<TCleanText> Clean) {
  FLongTexts[Number] = std::move(Text);
  if (Number == 0)
    FFirstClean = std::move(Clean);
  CheckArrived();
  if (FHeldAnswer != nullptr && AllThere(FLongTexts, FLongTextCount)) {
    Acknowledge(FHeldAnswer);
    g_object_unref(std::exchange(FHeldAnswer, nullptr));
  }
}

void TAnswerPost::AcknowledgeAnswer(WebKitURISchemeRequest* Request) {
  if (AllThere(FLongTexts, FLongTextCount))
    return Acknowledge(Request);
  FHeldAnswer = WEBKIT_URI_SCHEME_REQUEST(g_object_ref(Request));
}

void TAnswerPost::ArriveElements(int Number, ElementPartPtr Part) {
  FElementParts[Number] = std::move(Part);
  JoinParts();
  CheckArrived();
}

void TAnswerPost::Serve(WebKitWebContext* Context) {
  webkit_web_context_register_uri_scheme(Context, AnswerScheme, &ServeAnswer, nullptr, nullptr);
  WebKitSecurityManager* Security = webkit_web_context_get_security_manager(Context);
  // Reachable by fetch from pages of any origin, https ones included.
  webkit_security_manager_register_uri_scheme_as_cors_enabled(Security, AnswerScheme);
  webkit_security_manager_register_uri_scheme_as_secure(Security, AnswerScheme);
}

} // namespace Quorvel
