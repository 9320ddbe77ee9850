#pragma once

#include "platform/Dispatch.h"
#include "platform/ElementPlace.h"
#include "platform/Messages.h"
#include "platform/Unknown.h"

#include <functional>
#include <memory>
#include <span>
#include <string>

namespace Gtk {
class Widget;
}

namespace Quorvel {

// What the browser control needs of the engine it hosts. The engine object answers
// QueryInterface for IID_IWebBrowser2 (its automation interface) and for
// IID_IOleInPlaceActiveObject (its accelerator translation). WebKitEngine is the real
// one; the tests have a fake that records calls and fails on demand.

constexpr TGUID IID_IWebBrowser2{
    0xD30C1661, 0xCDAF, 0x11D0, {0x8A, 0x3E, 0x00, 0xC0, 0x4F, 0xC9, 0xE2, 0x6E}};
constexpr TGUID IID_IOleInPlaceActiveObject{
    0x00000117, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr TGUID IID_IHTMLDocument2{
    0x332C4425, 0x26CB, 0x11D0, {0xB4, 0x83, 0x00, 0xC0, 0x4F, 0xD9, 0x01, 0x19}};

enum OLECMDID : std::int32_t {
  OLECMDID_SAVEAS = 4,
  OLECMDID_PRINT = 6,
  OLECMDID_PRINTPREVIEW = 7,
  OLECMDID_PAGESETUP = 8,
  OLECMDID_SHOWFIND = 42,
};

enum OLECMDEXECOPT : std::int32_t {
  OLECMDEXECOPT_DODEFAULT = 0,
  OLECMDEXECOPT_PROMPTUSER = 1,
  OLECMDEXECOPT_DONTPROMPTUSER = 2,
  OLECMDEXECOPT_SHOWHELP = 3,
};

constexpr std::int32_t REFRESH_NORMAL = 0;
constexpr std::int32_t REFRESH_IFEXPIRED = 1;
constexpr std::int32_t REFRESH_COMPLETELY = 3;

// Engine properties by dispatch id.
constexpr DISPID DISPID_NAME = 0;
constexpr DISPID DISPID_BUSY = 212;
constexpr DISPID DISPID_VISIBLE = 402;
constexpr DISPID DISPID_STATUSBAR = 403;
constexpr DISPID DISPID_STATUSTEXT = 404;
constexpr DISPID DISPID_TOOLBAR = 405;
constexpr DISPID DISPID_MENUBAR = 406;
constexpr DISPID DISPID_FULLSCREEN = 407;
constexpr DISPID DISPID_OFFLINE = 550;
constexpr DISPID DISPID_SILENT = 551;
constexpr DISPID DISPID_REGISTERASBROWSER = 552;
constexpr DISPID DISPID_REGISTERASDROPTARGET = 553;
constexpr DISPID DISPID_THEATERMODE = 554;
constexpr DISPID DISPID_ADDRESSBAR = 555;
constexpr DISPID DISPID_RESIZABLE = 556;

// Engine events by dispatch id; the parameters of each, in this order, are given beside it.
constexpr DISPID DISPID_STATUSTEXTCHANGE = 102;   // Text: VT_BSTR
constexpr DISPID DISPID_DOWNLOADCOMPLETE = 104;   // none
constexpr DISPID DISPID_COMMANDSTATECHANGE = 105; // Command: VT_I4; Enable: VT_BOOL
constexpr DISPID DISPID_DOWNLOADBEGIN = 106;      // none
constexpr DISPID DISPID_PROGRESSCHANGE = 108;     // Progress, ProgressMax: VT_I4
constexpr DISPID DISPID_PROPERTYCHANGE = 112;     // szProperty: VT_BSTR
constexpr DISPID DISPID_TITLECHANGE = 113;        // Text: VT_BSTR
// pDisp: VT_DISPATCH; URL, Flags, TargetFrameName, PostData, Headers; Cancel: VT_BOOL (in, out)
constexpr DISPID DISPID_BEFORENAVIGATE2 = 250;
constexpr DISPID DISPID_NEWWINDOW2 = 251;        // ppDisp (in, out); Cancel: VT_BOOL (in, out)
constexpr DISPID DISPID_NAVIGATECOMPLETE2 = 252; // pDisp; URL
constexpr DISPID DISPID_ONQUIT = 253;            // none
constexpr DISPID DISPID_ONVISIBLE = 254;         // Visible: VT_BOOL
constexpr DISPID DISPID_ONTOOLBAR = 255;         // ToolBar: VT_BOOL
constexpr DISPID DISPID_ONMENUBAR = 256;         // MenuBar: VT_BOOL
constexpr DISPID DISPID_ONSTATUSBAR = 257;       // StatusBar: VT_BOOL
constexpr DISPID DISPID_ONFULLSCREEN = 258;      // FullScreen: VT_BOOL
constexpr DISPID DISPID_DOCUMENTCOMPLETE = 259;  // pDisp; URL
constexpr DISPID DISPID_ONTHEATERMODE = 260;     // TheaterMode: VT_BOOL

// The Command of CommandStateChange.
constexpr std::int32_t CSC_UPDATECOMMANDS = -1;
constexpr std::int32_t CSC_NAVIGATEFORWARD = 1;
constexpr std::int32_t CSC_NAVIGATEBACK = 2;

// The engine's automation interface. Operations answer a status; the engine itself never
// raises out of them. As a late-bound object it answers the member `document`: the
// current document (see the document model), or empty when the engine holds none.
// Reading `document` is costly: the engine copies the whole page in one script run in it and
// waits for the answer in a nested main loop, for a bounded time, so other handlers run during
// the read. A second read during the wait takes its own copy and comes back first; the engine's
// window destroyed during the wait ends the read with an error (E_ABORT); hiding the window
// leaves the read to finish.
class IWebBrowser2 : public IDispatch {
public:
  virtual HRESULT GoBack() = 0;
  virtual HRESULT GoForward() = 0;
  virtual HRESULT GoHome() = 0;
  virtual HRESULT Refresh2(Variant& Level) = 0;
  virtual HRESULT Stop() = 0;
  virtual HRESULT Navigate2(Variant& URL, Variant& Flags, Variant& TargetFrameName,
                            Variant& PostData, Variant& Headers) = 0;
  virtual HRESULT ExecWB(OLECMDID cmdID, OLECMDEXECOPT cmdexecopt, Variant& pvaIn,
                         Variant& pvaOut) = 0;
  // The early-bound Document: an object that is also an IHTMLDocument2, or none.
  virtual HRESULT get_Document(DispatchPtr& Document) = 0;
  virtual HRESULT GetPropertyByID(DISPID DispID, Variant& Value) = 0;
  virtual HRESULT SetPropertyByID(DISPID DispID, const Variant& Value) = 0;
  // Removes the outline drawn before and, with a Place (of a document read from this engine),
  // outlines the element there in the page, labelled with Label, and scrolls it into view. The
  // outline goes when the page navigates and at the next reading of `document`. Done, when
  // given, learns later whether the element was drawn: not when the page no longer holds the
  // document that was read, or the element is gone; it is not called once the engine is gone.
  virtual HRESULT ShowElement(const TElementPlace* Place, const std::u16string& Label,
                              std::function<void(bool Shown)> Done) = 0;
};

// The document's early-bound face: its address and title.
class IHTMLDocument2 {
public:
  virtual ~IHTMLDocument2() = default;
  virtual HRESULT get_location_href(std::u16string& Href) = 0;
  virtual HRESULT get_title(std::u16string& Title) = 0;
};

// The engine's accelerator translation: a key or command message for the page.
class IOleInPlaceActiveObject {
public:
  virtual HRESULT TranslateAccelerator(TMsg& Msg) = 0;

protected:
  ~IOleInPlaceActiveObject() = default;
};

// Receives the engine's events. Params hold the event's parameters in the order given
// beside its dispatch id; the engine reads the in-and-out ones back after the call.
class IEngineEventSink {
public:
  virtual void Invoke(DISPID DispID, std::span<Variant> Params) = 0;

protected:
  ~IEngineEventSink() = default;
};

// The engine as its host sees it: the object, its window and its connections.
class IWebBrowserEngine : public IUnknown {
public:
  virtual ~IWebBrowserEngine() = default;
  // The engine's window; the control places it inside its own.
  virtual Gtk::Widget& Window() = 0;
  // The control's site, which the engine asks for IID_IDocHostUIHandler,
  // IID_IDocHostShowUI and IID_IDispatch (ambient properties); null detaches.
  virtual void SetClientSite(IUnknown* Site) = 0;
  // The receiver of the engine's events; null detaches.
  virtual void Advise(IEngineEventSink* Sink) = 0;
  // The control lets the engine go: its page closes at once, also while a call into the
  // engine still waits for that page, and the engine does nothing more.
  virtual void Close() = 0;
};

using TEngineFactory = std::function<std::shared_ptr<IWebBrowserEngine>()>;

} // namespace Quorvel
