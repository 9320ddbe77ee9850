#pragma once

#include "browser/HostUI.h"
#include "browser/WebBrowserEngine.h"

#include <gtkmm/drawingarea.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace QuorvelTest {

using namespace Quorvel;

// One call the fake engine received: its name and its arguments.
struct TFakeCall {
  std::string Name;
  std::vector<Variant> Args;
};

// A document with an address and a title, early and late bound.
class TFakeDocument : public IDispatch, public IHTMLDocument2 {
public:
  TFakeDocument(std::u16string AHref, std::u16string ATitle)
      : Href(std::move(AHref)), Title(std::move(ATitle)) {}
  Variant GetProperty(std::u16string_view Name) override;
  Variant CallMethod(std::u16string_view Name, std::span<const Variant> Args) override;
  HRESULT get_location_href(std::u16string& Value) override;
  HRESULT get_title(std::u16string& Value) override;

  std::u16string Href;
  std::u16string Title;
  HRESULT HrefStatus = S_OK;
  HRESULT TitleStatus = S_OK;
};

// The engine's window: a plain widget that can take the focus and notes the keys it gets.
class TFakeWindow : public Gtk::DrawingArea {
public:
  TFakeWindow();
  std::vector<unsigned> KeysPressed;

protected:
  bool on_key_press_event(GdkEventKey* Event) override;
};

// An engine that records every call, fails on demand per operation, and lets a test raise
// its events and call its host's site as the real engine would.
class TFakeEngine final : public IWebBrowserEngine,
                          public IWebBrowser2,
                          public IOleInPlaceActiveObject {
public:
  TFakeEngine();
  ~TFakeEngine() override;

  HRESULT QueryInterface(const TGUID& IID, void** Obj) override;
  std::uint32_t AddRef() override { return ++RefCount; }
  std::uint32_t Release() override { return --RefCount; }

  Gtk::Widget& Window() override;
  void SetClientSite(IUnknown* Site) override;
  void Advise(IEngineEventSink* Sink) override;
  void Close() override { Calls.push_back({"Close", {}}); }

  Variant GetProperty(std::u16string_view Name) override;
  Variant CallMethod(std::u16string_view Name, std::span<const Variant> Args) override;

  HRESULT GoBack() override { return Answer("GoBack", {}); }
  HRESULT GoForward() override { return Answer("GoForward", {}); }
  HRESULT GoHome() override { return Answer("GoHome", {}); }
  HRESULT Refresh2(Variant& Level) override { return Answer("Refresh2", {Level}); }
  HRESULT Stop() override { return Answer("Stop", {}); }
  HRESULT Navigate2(Variant& URL, Variant& Flags, Variant& TargetFrameName, Variant& PostData,
                    Variant& Headers) override;
  HRESULT ExecWB(OLECMDID cmdID, OLECMDEXECOPT cmdexecopt, Variant& pvaIn,
                 Variant& pvaOut) override;
  HRESULT get_Document(DispatchPtr& Value) override;
  HRESULT GetPropertyByID(DISPID DispID, Variant& Value) override;
  HRESULT SetPropertyByID(DISPID DispID, const Variant& Value) override;
  // Records the call ("ShowElement": whether a place came, its mark, frames, path and tag as
  // text, the label) and answers Done at once with ElementShown.
  HRESULT ShowElement(const TElementPlace* Place, const std::u16string& Label,
                      std::function<void(bool Shown)> Done) override;

  HRESULT TranslateAccelerator(TMsg& Msg) override;

  // Makes the named operation ("GoHome", "Navigate2", "GetPropertyByID", "document",
  // "QueryInterface(IWebBrowser2)", "QueryInterface(IOleInPlaceActiveObject)", ...) answer
  // Status from now on.
  void FailOn(const std::string& Name, HRESULT Status) { Failures[Name] = Status; }
  // The calls of that name received so far.
  std::vector<TFakeCall> CallsOf(const std::string& Name) const;
  std::size_t CountOf(const std::string& Name) const { return CallsOf(Name).size(); }

  // Raises an engine event through the sink; the in-and-out parameters come back in Params.
  void RaiseEvent(DISPID DispID, std::vector<Variant>& Params);
  void RaiseEvent(DISPID DispID, std::vector<Variant>&& Params) { RaiseEvent(DispID, Params); }

  // The host's interfaces, as the engine obtains them from the site; null when refused.
  IDocHostUIHandler* HostUIHandler();
  IDocHostShowUI* HostShowUI();
  IAmbientDispatch* Ambient();
  // Reads an ambient property as the engine does; the status goes to Status.
  Variant AmbientProperty(DISPID DispID, HRESULT* Status = nullptr);

  void SetBusy(bool Busy) { Properties[DISPID_BUSY] = Variant(Busy); }

  DispatchPtr Document;
  bool ElementShown = true;
  // For each ExecWB: whether one variant came as both its input and its output.
  std::vector<bool> ExecWBInIsOut;
  std::map<DISPID, Variant> Properties;
  std::map<std::string, HRESULT> Failures;
  std::vector<TFakeCall> Calls;
  IUnknown* Site = nullptr;
  IEngineEventSink* Sink = nullptr;
  std::uint32_t RefCount = 0;

private:
  HRESULT Answer(const std::string& Name, std::vector<Variant> Args);
  void* QueryOf(const TGUID& IID);
  std::unique_ptr<TFakeWindow> FWindow;
};

// A factory handing out Engine, and one that makes a new fake for every control and keeps
// it in Made.
TEngineFactory FactoryOf(const std::shared_ptr<TFakeEngine>& Engine);
TEngineFactory RecordingFactory(std::vector<std::shared_ptr<TFakeEngine>>& Made);

} // namespace QuorvelTest
