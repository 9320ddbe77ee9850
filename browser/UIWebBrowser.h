#pragma once

#include "browser/HostUI.h"
#include "browser/MessageHook.h"
#include "browser/WebBrowserEngine.h"
#include "platform/Method.h"
#include "platform/ShiftState.h"
#include "platform/SmallSet.h"

#include <gtkmm/eventbox.h>

#include <cstdint>
#include <memory>
#include <string>

namespace Gtk {
class Menu;
}

namespace Quorvel {

enum TDownLoadControlElement : std::uint8_t {
  CS_Images,
  CS_Videos,
  CS_BGSounds,
  CS_NoScripts,
  CS_NoJava,
  CS_NoActiveXRun,
  cs_NoActiveXDownLoad,
  CS_DownLoadOnly,
  CS_ReSynchronize,
  CS_NoCash,
  CS_NoFrame,
  CS_ForceOffLine,
  CS_NoClientPull,
  CS_Silent,
  CS_OffLine,
};
using TDownLoadControl_ = TSmallSet<TDownLoadControlElement, std::uint16_t>;

using TNotifyEvent = TMethod<void(TObject* Sender)>;

// Engine events; in-and-out parameters by reference.
using TUIWebBrowserStatusTextChange = TMethod<void(TObject* Sender, const std::u16string& Text)>;
using TUIWebBrowserProgressChange =
    TMethod<void(TObject* Sender, std::int32_t Progress, std::int32_t ProgressMax)>;
using TUIWebBrowserCommandStateChange =
    TMethod<void(TObject* Sender, std::int32_t Command, bool Enable)>;
using TUIWebBrowserTitleChange = TMethod<void(TObject* Sender, const std::u16string& Text)>;
using TUIWebBrowserPropertyChange =
    TMethod<void(TObject* Sender, const std::u16string& szProperty)>;
using TUIWebBrowserBeforeNavigate2 =
    TMethod<void(TObject* Sender, const DispatchPtr& pDisp, Variant& URL, Variant& Flags,
                 Variant& TargetFrameName, Variant& PostData, Variant& Headers, bool& Cancel)>;
using TUIWebBrowserNewWindow2 = TMethod<void(TObject* Sender, DispatchPtr& ppDisp, bool& Cancel)>;
using TUIWebBrowserNavigateComplete2 =
    TMethod<void(TObject* Sender, const DispatchPtr& pDisp, Variant& URL)>;
using TUIWebBrowserDocumentComplete =
    TMethod<void(TObject* Sender, const DispatchPtr& pDisp, Variant& URL)>;
using TUIWebBrowserOnVisible = TMethod<void(TObject* Sender, bool Visible)>;
using TUIWebBrowserOnToolBar = TMethod<void(TObject* Sender, bool ToolBar)>;
using TUIWebBrowserOnMenuBar = TMethod<void(TObject* Sender, bool MenuBar)>;
using TUIWebBrowserOnStatusBar = TMethod<void(TObject* Sender, bool StatusBar)>;
using TUIWebBrowserOnFullScreen = TMethod<void(TObject* Sender, bool FullScreen)>;
using TUIWebBrowserOnTheaterMode = TMethod<void(TObject* Sender, bool TheaterMode)>;

// Host UI events, raised when the engine asks its host.
using TUIWebBrowserTranslateAccelerator = TMethod<void(TObject* Sender, std::uint16_t& VirtualKey,
                                                       TShiftState& ShiftStates, HRESULT& Done)>;
using TUIWebBrowserShowContextMenu =
    TMethod<void(TObject* Sender, std::uint32_t dwID, const TPoint* ppt)>;
using TUIWebBrowserGetExternal = TMethod<void(TObject* Sender, DispatchPtr& ppDispatch)>;
using TUIWebBrowserShowHelp = TMethod<void(
    TObject* Sender, std::uint32_t hwnd, const std::u16string& pszHelpFile, std::int32_t uCommand,
    std::int32_t dwData, TPoint ptMouse, IDispatch* pDispachObjectHit)>;
using TUIWebBrowserGetDropTarget =
    TMethod<void(TObject* Sender, IUnknown* pDropTarget, IUnknown*& ppDropTarget, HRESULT& Done)>;
using TUIWebBrowserTranslateUrl =
    TMethod<void(TObject* Sender, std::uint32_t dwTranslate, const std::u16string& pchURLIn,
                 std::u16string* ppchURLOut, HRESULT& Done)>;
using TUIWebBrowserFilterDataObject =
    TMethod<void(TObject* Sender, IUnknown* pDO, IUnknown*& ppDORet, HRESULT& Done)>;
using TUIWebBrowserShowMessage = TMethod<void(
    TObject* Sender, std::uint32_t hwnd, const std::u16string& lpstrText,
    const std::u16string& lpstrCaption, std::int32_t dwType, const std::u16string& lpstrHelpFile,
    std::int32_t dwHelpContext, std::int32_t& plResult)>;
using TUIWebBrowserGetHostInfo = TMethod<void(TObject* Sender, TDOCHOSTUIINFO& pInfo)>;

// The browser control of one tab: hosts an engine made by the factory, with the engine's
// window inside it. Engine properties are read and written by dispatch id at each access.
// Operations marked "raises" throw EOleError with the engine's status; GoBack, GoForward
// and ExecWB drop every error.
class TUIWebBrowser : public Gtk::EventBox, public TObject {
public:
  explicit TUIWebBrowser(const TEngineFactory& Factory);
  ~TUIWebBrowser() override;
  TUIWebBrowser(const TUIWebBrowser&) = delete;
  TUIWebBrowser& operator=(const TUIWebBrowser&) = delete;

  // The control that holds Widget (the widget itself or one of its ancestors), or null.
  static TUIWebBrowser* FromWidget(Gtk::Widget* Widget);

  // Engine properties.
  bool Visible();
  void SetVisible(bool Value);
  bool StatusBar();
  void SetStatusBar(bool Value);
  std::u16string StatusText();
  void SetStatusText(const std::u16string& Value);
  std::int32_t ToolBar();
  void SetToolBar(std::int32_t Value);
  bool MenuBar();
  void SetMenuBar(bool Value);
  bool FullScreen();
  void SetFullScreen(bool Value);
  bool Offline();
  void SetOffline(bool Value);
  bool Silent();
  void SetSilent(bool Value);
  bool RegisterAsBrowser();
  void SetRegisterAsBrowser(bool Value);
  bool RegisterAsDropTarget();
  void SetRegisterAsDropTarget(bool Value);
  bool TheaterMode();
  void SetTheaterMode(bool Value);
  bool AddressBar();
  void SetAddressBar(bool Value);
  bool Resizable();
  void SetResizable(bool Value);
  bool Busy();

  // Operations.
  std::shared_ptr<IWebBrowser2> ControlInterface();
  void GoBack();
  void GoForward();
  void GoHome();
  void Refresh2(Variant& Level);
  void Stop();
  void Navigate2(Variant& URL, Variant& Flags, Variant& TargetFrameName, Variant& PostData,
                 Variant& Headers);
  void Navigate(const std::u16string& URL, std::int32_t Flags = 0,
                const std::string& TargetFrame = {});
  void ExecWB(OLECMDID cmdID, OLECMDEXECOPT cmdexecopt, Variant& pvaIn, Variant& pvaOut);
  // The current document, or none when the control holds no document. A copy of the whole
  // page, taken while a nested main loop runs (see IWebBrowser2's `document`): other handlers
  // run meanwhile and may start a second GetDocument, which returns first, or close this
  // control. Then GetDocument raises (E_ABORT) with the control already gone, so on that path
  // the caller must not touch the control again.
  DispatchPtr GetDocument();
  // Outlines the element at Place in the page (with none, removes the outline); Done learns
  // later whether it was drawn (see IWebBrowser2::ShowElement). Errors are dropped: then
  // nothing is drawn and Done is not called.
  void ShowElement(const TElementPlace* Place, const std::u16string& Label,
                   std::function<void(bool Shown)> Done);
  // Opens the add-favourite dialog, modal, with the address and the title filled in.
  void AddFavorite(const Variant& URL, const Variant& Title);
  void AddCurrentPageToFavorites();

  // The control's pre-translation of every application message (keyboard routing).
  void TranslateKeyMessage(TMsg& Msg, bool& Handled);

  // Engine events.
  TUIWebBrowserStatusTextChange OnStatusTextChange;
  TUIWebBrowserProgressChange OnProgressChange;
  TUIWebBrowserCommandStateChange OnCommandStateChange;
  TNotifyEvent OnDownloadBegin;
  TNotifyEvent OnDownloadComplete;
  TUIWebBrowserTitleChange OnTitleChange;
  TUIWebBrowserPropertyChange OnPropertyChange;
  TUIWebBrowserBeforeNavigate2 OnBeforeNavigate2;
  TUIWebBrowserNewWindow2 OnNewWindow2;
  TUIWebBrowserNavigateComplete2 OnNavigateComplete2;
  TUIWebBrowserDocumentComplete OnDocumentComplete;
  TNotifyEvent OnQuit;
  TUIWebBrowserOnVisible OnVisible;
  TUIWebBrowserOnToolBar OnToolBar;
  TUIWebBrowserOnMenuBar OnMenuBar;
  TUIWebBrowserOnStatusBar OnStatusBar;
  TUIWebBrowserOnFullScreen OnFullScreen;
  TUIWebBrowserOnTheaterMode OnTheaterMode;

  // Host UI events.
  TUIWebBrowserShowContextMenu OnUIShowContextMenu;
  TUIWebBrowserTranslateAccelerator onUITranslateAccelerator;
  TUIWebBrowserGetExternal onUIGetExternal;
  TUIWebBrowserShowHelp onUIShowHelp;
  TUIWebBrowserGetDropTarget onUIGetDropTarget;
  TUIWebBrowserTranslateUrl OnUITranslateUrl;
  TUIWebBrowserFilterDataObject onUIFilterDataObject;
  TUIWebBrowserShowMessage onUIShowMessage;
  TUIWebBrowserGetHostInfo onUIGetHostInfo;

  // Host options: stored only; the engine reads them when it next asks.
  bool IeNoContext = false;
  bool IeNO3DBORDER = false;
  bool IeSCROLL_hidden = false;
  bool IeDontSCRIPT = false;
  bool IeEnableAccelerator = true;
  bool IeNoBehavior = false;
  bool IeAutoComplete = true;
  TDownLoadControl_ DownLoadControl{CS_Images, CS_Videos, CS_BGSounds};
  // Pops up in place of the engine's context menu when IeNoContext is set; not owned.
  Gtk::Menu* PopupMenu = nullptr;
  // The background colour the engine is told of, as 0x00BBGGRR.
  std::int32_t Color = 0x00FFFFFF;

private:
  class THostSite;
  class TEventSink;
  friend class THostSite;
  friend class TEventSink;

  Variant GetProperty(DISPID DispID);
  void SetProperty(DISPID DispID, const Variant& Value);
  static void Destroyed(GtkWidget* Widget, gpointer Data);
  void Detach();

  std::shared_ptr<IWebBrowserEngine> FEngine;
  std::unique_ptr<THostSite> FSite;
  std::unique_ptr<TEventSink> FSink;
  IWebBrowser2* FBrowserIntf = nullptr;
  IOleInPlaceActiveObject* FActiveObject = nullptr;
  GtkWidget* FEngineWindow = nullptr;
  // Connected while the control is attached to its engine.
  gulong FDestroyHandler = 0;
};

} // namespace Quorvel
