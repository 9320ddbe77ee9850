/*
 * Asks the engine's host for settings, address translation, menus, message boxes and key handling
 * through the COM interfaces of its site. Each function queries for one interface, makes one call
 * on it and lets the wrapper's destructor release it. A missing interface or a result other than
 * S_OK, S_FALSE included, leads to the fallback: default downloads, no flags, an empty address or
 * false.
 */
#include "engine/HostCalls.h"

#include "platform/WideString.h"

namespace Quorvel {

namespace {

constexpr TGUID IID_NULL{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
// Sets no silent, offline or script-blocking bit, so ApplyHostSettings leaves scripts and dialogs
// on.
constexpr std::uint32_t DefaultDownloadControl = DLCTL_DLIMAGES | DLCTL_VIDEOS | DLCTL_BGSOUNDS;

// One of the site's interfaces, asked for at the moment of use and released after it.
template <typename T> class TSiteInterface {
public:
  TSiteInterface(IUnknown* Site, const TGUID& IID) {
    void* Obj = nullptr;
    if (Site != nullptr && Succeeded(Site->QueryInterface(IID, &Obj)) && Obj != nullptr) {
      FSite = Site;
      // The cast from void* adjusts nothing, so the site must have stored a pointer to exactly T.
      FInterface = static_cast<T*>(Obj);
    }
  }
  ~TSiteInterface() {
    // FSite and FInterface are set together, so this one test covers both.
    if (FInterface != nullptr)
      FSite->Release();
  }
  // A copy would release the single reference twice.
  TSiteInterface(const TSiteInterface&) = delete;
  TSiteInterface& operator=(const TSiteInterface&) = delete;
  explicit operator bool() const { return FInterface != nullptr; }
  T* operator->() const { return FInterface; }

private:
  IUnknown* FSite = nullptr;
  T* FInterface = nullptr;
};

} // namespace

std::uint32_t WebKitEngine::THostCalls::DownloadControl(WebKitEngine& E) {
  TSiteInterface<IAmbientDispatch> Ambient(E.FSite, IID_IDispatch);
  if (!Ambient)
    return DefaultDownloadControl;
  Variant Result;
  TDispParams NoArgs;
  if (Ambient->Invoke(DISPID_AMBIENT_DLCONTROL, IID_NULL, 0, DISPATCH_PROPERTYGET, &NoArgs, &Result,
                      nullptr, nullptr) != S_OK)
    return DefaultDownloadControl;
  return static_cast<std::uint32_t>(Result.AsInteger());
}

std::uint32_t WebKitEngine::THostCalls::HostFlags(WebKitEngine& E) {
  TSiteInterface<IDocHostUIHandler> Handler(E.FSite, IID_IDocHostUIHandler);
  TDOCHOSTUIINFO Info;
  Info.cbSize = sizeof Info;
  if (!Handler || Handler->GetHostInfo(&Info) != S_OK)
    return 0;
  return Info.dwFlags;
}

std::string WebKitEngine::THostCalls::TranslateUrl(WebKitEngine& E, const std::string& Uri) {
  TSiteInterface<IDocHostUIHandler> Handler(E.FSite, IID_IDocHostUIHandler);
  if (!Handler)
    return {};
  const std::u16string In = Utf8ToUtf16(Uri);
  std::u16string Out;
  // An unchanged address counts as no translation; otherwise DecideNavigation would cancel the
  // navigation just to load the same address again.
  if (Handler->TranslateUrl(0, In, &Out) != S_OK || Out.empty() || Out == In)
    return {};
  return Utf16ToUtf8(Out);
}

bool WebKitEngine::THostCalls::ShowContextMenu(WebKitEngine& E, std::uint32_t Kind, TPoint Point) {
  TSiteInterface<IDocHostUIHandler> Handler(E.FSite, IID_IDocHostUIHandler);
  return Handler && Handler->ShowContextMenu(Kind, &Point, nullptr, nullptr) == S_OK;
}

bool WebKitEngine::THostCalls::ShowMessage(WebKitEngine& E, const std::u16string& Text,
                                           std::int32_t Type, std::int32_t& Result) {
  TSiteInterface<IDocHostShowUI> ShowUI(E.FSite, IID_IDocHostShowUI);
  if (!ShowUI)
    return false;
  // Gives Result a defined value even if the host leaves it alone; it is meaningful only when true
  // is returned.
  Result = 0;
  return ShowUI->ShowMessage(0, Text, u"Web ページからのメッセージ", Type, u"", 0, &Result) == S_OK;
}

bool WebKitEngine::THostCalls::TranslateAccelerator(WebKitEngine& E, TMsg& Msg) {
  TSiteInterface<IDocHostUIHandler> Handler(E.FSite, IID_IDocHostUIHandler);
  return Handler && Handler->TranslateAccelerator(&Msg, nullptr, 0) == S_OK;
}

} // namespace Quorvel
