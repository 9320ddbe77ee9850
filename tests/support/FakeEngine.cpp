/*
 * Plays a browser engine for tests: it logs what the host calls, answers with a status the test
 * chose, and acts as the engine towards the host. The engine operations that return a status go
 * through Answer, which logs the call and then looks its name up in Failures; Document and
 * Properties are touched only on success. In the other direction, RaiseEvent needs the sink given
 * to Advise, and the host's interfaces are queried from the site given to SetClientSite, so the
 * host must have made those calls first.
 */
#include "tests/support/FakeEngine.h"

#include "platform/OleError.h"

namespace QuorvelTest {

Variant TFakeDocument::GetProperty(std::u16string_view Name) {
  if (SameName(Name, u"URL"))
    return Href;
  if (SameName(Name, u"title"))
    return Title;
  RaiseMemberNotFound(Name);
}

Variant TFakeDocument::CallMethod(std::u16string_view Name, std::span<const Variant>) {
  RaiseMemberNotFound(Name);
}

// On a failing status Value keeps what the caller had in it. GetProperty doesn't look at
// HrefStatus, so only this early-bound read fails.
HRESULT TFakeDocument::get_location_href(std::u16string& Value) {
  if (Succeeded(HrefStatus))
    Value = Href;
  return HrefStatus;
}

HRESULT TFakeDocument::get_title(std::u16string& Value) {
  if (Succeeded(TitleStatus))
    Value = Title;
  return TitleStatus;
}

TFakeWindow::TFakeWindow() {
  set_can_focus(true);
  set_size_request(200, 150);
  // A drawing area gets no key or button events unless it asks for them.
  add_events(Gdk::KEY_PRESS_MASK | Gdk::BUTTON_PRESS_MASK);
}

bool TFakeWindow::on_key_press_event(GdkEventKey* Event) {
  KeysPressed.push_back(Event->keyval);
  return true;
}

TFakeEngine::TFakeEngine() {
  Properties[DISPID_NAME] = Variant(u"FakeEngine");
  Properties[DISPID_BUSY] = Variant(false);
}

TFakeEngine::~TFakeEngine() = default;

// Each base can have its own address within the object, so the cast must name the interface asked
// for before the pointer becomes void*. IUnknown goes by way of IWebBrowserEngine each time, which
// keeps its address the same from query to query.
void* TFakeEngine::QueryOf(const TGUID& IID) {
  if (IID == IID_IWebBrowser2)
    return static_cast<IWebBrowser2*>(this);
  if (IID == IID_IOleInPlaceActiveObject)
    return static_cast<IOleInPlaceActiveObject*>(this);
  if (IID == IID_IUnknown)
    return static_cast<IUnknown*>(static_cast<IWebBrowserEngine*>(this));
  return nullptr;
}

HRESULT TFakeEngine::QueryInterface(const TGUID& IID, void** Obj) {
  std::string Name = IID == IID_IWebBrowser2 ? "QueryInterface(IWebBrowser2)"
                     : IID == IID_IOleInPlaceActiveObject
                         ? "QueryInterface(IOleInPlaceActiveObject)"
                     : IID == IID_IUnknown ? "QueryInterface(IUnknown)"
                                           : "QueryInterface(other)";
  *Obj = nullptr;
  // Asked before the lookup, so a test can refuse an interface the fake does have; Obj is null by
  // then and no reference is counted.
  const HRESULT Status = Answer(Name, {});
  if (Failed(Status))
    return Status;
  *Obj = QueryOf(IID);
  if (*Obj == nullptr)
    return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

Gtk::Widget& TFakeEngine::Window() {
  if (!FWindow)
    FWindow = std::make_unique<TFakeWindow>();
  return *FWindow;
}

void TFakeEngine::SetClientSite(IUnknown* Value) {
  Calls.push_back({"SetClientSite", {Variant(Value != nullptr)}});
  // A bare pointer with no reference counted: the site must outlive its use here or be replaced by
  // null first.
  Site = Value;
}

void TFakeEngine::Advise(IEngineEventSink* Value) {
  Calls.push_back({"Advise", {Variant(Value != nullptr)}});
  Sink = Value;
}

Variant TFakeEngine::GetProperty(std::u16string_view Name) {
  Calls.push_back({"GetProperty", {Variant(std::u16string(Name))}});
  if (!SameName(Name, u"document"))
    RaiseMemberNotFound(Name);
  // This late-bound read fails under the name "document" and by exception, while get_Document
  // fails under its own name and by status.
  if (auto Found = Failures.find("document"); Found != Failures.end())
    throw EOleError(Found->second, "document failed");
  return Document ? Variant(Document) : Variant();
}

Variant TFakeEngine::CallMethod(std::u16string_view Name, std::span<const Variant>) {
  RaiseMemberNotFound(Name);
}

HRESULT TFakeEngine::Navigate2(Variant& URL, Variant& Flags, Variant& TargetFrameName,
                               Variant& PostData, Variant& Headers) {
  return Answer("Navigate2", {URL, Flags, TargetFrameName, PostData, Headers});
}

HRESULT TFakeEngine::ExecWB(OLECMDID cmdID, OLECMDEXECOPT cmdexecopt, Variant& pvaIn,
                            Variant& pvaOut) {
  // Compared by address here, since the copies logged below can't show that both were one variant.
  ExecWBInIsOut.push_back(&pvaIn == &pvaOut);
  return Answer("ExecWB", {Variant(static_cast<std::int32_t>(cmdID)),
                           Variant(static_cast<std::int32_t>(cmdexecopt)), pvaIn, pvaOut});
}

HRESULT TFakeEngine::get_Document(DispatchPtr& Value) {
  const HRESULT Status = Answer("get_Document", {});
  if (Succeeded(Status))
    Value = Document;
  return Status;
}

HRESULT TFakeEngine::GetPropertyByID(DISPID DispID, Variant& Value) {
  const HRESULT Status = Answer("GetPropertyByID", {Variant(DispID)});
  // An ID that was never set reads as an empty Variant with success, as the map makes the missing
  // entry.
  if (Succeeded(Status))
    Value = Properties[DispID];
  return Status;
}

HRESULT TFakeEngine::SetPropertyByID(DISPID DispID, const Variant& Value) {
  const HRESULT Status = Answer("SetPropertyByID", {Variant(DispID), Value});
  if (Succeeded(Status))
    Properties[DispID] = Value;
  return Status;
}

namespace {
// Indexes 3, 0 and 12 give "3,0,12", and no indexes give an empty text. Digits are ASCII, so each
// char widens by a plain cast.
std::u16string IndexText(const std::vector<std::uint32_t>& Indexes) {
  std::u16string Text;
  for (const std::uint32_t I : Indexes) {
    if (!Text.empty())
      Text += u',';
    for (const char C : std::to_string(I))
      Text += static_cast<char16_t>(C);
  }
  return Text;
}
} // namespace

HRESULT TFakeEngine::ShowElement(const TElementPlace* Place, const std::u16string& Label,
                                 std::function<void(bool Shown)> Done) {
  // The label comes last, so its index in the logged arguments depends on Place: 1 without one, 5
  // with one.
  std::vector<Variant> Args{Variant(Place != nullptr)};
  if (Place != nullptr)
    Args.insert(Args.end(),
                {Variant(static_cast<std::int32_t>(Place->Mark)), Variant(IndexText(Place->Frames)),
                 Variant(IndexText(Place->Path)), Variant(Place->TagName)});
  Args.emplace_back(Label);
  const HRESULT Status = Answer("ShowElement", std::move(Args));
  // Done runs before this returns, and not at all on a failing status; without a place it hears
  // false whatever ElementShown says.
  if (Succeeded(Status) && Done)
    Done(Place != nullptr && ElementShown);
  return Status;
}

HRESULT TFakeEngine::TranslateAccelerator(TMsg& Msg) {
  return Answer("TranslateAccelerator",
                {Variant(Msg.message), Variant(static_cast<std::uint32_t>(Msg.wParam))});
}

HRESULT TFakeEngine::Answer(const std::string& Name, std::vector<Variant> Args) {
  // Logged before the status is looked up, so CountOf includes calls that failed.
  Calls.push_back({Name, std::move(Args)});
  auto Found = Failures.find(Name);
  return Found != Failures.end() ? Found->second : S_OK;
}

std::vector<TFakeCall> TFakeEngine::CallsOf(const std::string& Name) const {
  std::vector<TFakeCall> Found;
  for (const TFakeCall& Call : Calls)
    if (Call.Name == Name)
      Found.push_back(Call);
  return Found;
}

void TFakeEngine::RaiseEvent(DISPID DispID, std::vector<Variant>& Params) {
  if (Sink != nullptr)
    Sink->Invoke(DispID, Params);
}

namespace {
template <typename T> T* SiteInterface(IUnknown* Site, const TGUID& IID) {
  if (Site == nullptr)
    return nullptr;
  void* Obj = nullptr;
  if (Failed(Site->QueryInterface(IID, &Obj)))
    return nullptr;
  // The site counts only; the fake holds no reference of its own.
  Site->Release();
  // The cast from void* holds only if the site answers IID with a pointer to exactly T; for
  // Ambient that is an IAmbientDispatch under IID_IDispatch.
  return static_cast<T*>(Obj);
}
} // namespace

IDocHostUIHandler* TFakeEngine::HostUIHandler() {
  return SiteInterface<IDocHostUIHandler>(Site, IID_IDocHostUIHandler);
}

IDocHostShowUI* TFakeEngine::HostShowUI() {
  return SiteInterface<IDocHostShowUI>(Site, IID_IDocHostShowUI);
}

IAmbientDispatch* TFakeEngine::Ambient() {
  return SiteInterface<IAmbientDispatch>(Site, IID_IDispatch);
}

Variant TFakeEngine::AmbientProperty(DISPID DispID, HRESULT* Status) {
  Variant Result;
  IAmbientDispatch* Dispatch = Ambient();
  const HRESULT S = Dispatch == nullptr
                        ? E_NOINTERFACE
                        : Dispatch->Invoke(DispID, IID_IUnknown, 0, DISPATCH_PROPERTYGET, nullptr,
                                           &Result, nullptr, nullptr);
  if (Status != nullptr)
    *Status = S;
  return Result;
}

TEngineFactory FactoryOf(const std::shared_ptr<TFakeEngine>& Engine) {
  return [Engine]() -> std::shared_ptr<IWebBrowserEngine> { return Engine; };
}

TEngineFactory RecordingFactory(std::vector<std::shared_ptr<TFakeEngine>>& Made) {
  // Made is held by reference, so it must outlive the factory and its copies.
  return [&Made]() -> std::shared_ptr<IWebBrowserEngine> {
    Made.push_back(std::make_shared<TFakeEngine>());
    return Made.back();
  };
}

} // namespace QuorvelTest
