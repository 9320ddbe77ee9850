/*
 * Sets out the terms in which the engine and the control's site talk: interface ids, flag sets,
 * small records and abstract classes. The engine obtains an interface from the site by id and then
 * calls it; answers travel back through out parameters, with an HRESULT saying how the call went.
 * THostSite implements the three classes side by side. None of them derives from IUnknown, so
 * reference counting and QueryInterface are reached through the site's separate IUnknown base.
 */
#pragma once

#include "platform/Dispatch.h"
#include "platform/Geometry.h"
#include "platform/Messages.h"
#include "platform/Unknown.h"

#include <cstdint>
#include <string>

namespace Quorvel {

// The three interfaces the engine asks its host's site for, and calls when it needs a
// host decision or an ambient property.

constexpr TGUID IID_IDocHostUIHandler{
    0xBD3F23C0, 0xD43E, 0x11CF, {0x89, 0x3B, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x1A}};
// Differs from IID_IDocHostUIHandler only in the first field, 0xC4D244B0 against 0xBD3F23C0, so a
// comparison of ids has to include that field.
constexpr TGUID IID_IDocHostShowUI{
    0xC4D244B0, 0xD43E, 0x11CF, {0x89, 0x3B, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x1A}};

// The record GetHostInfo fills: size in bytes, flags, double-click action, then fields the
// host leaves alone.
struct TDOCHOSTUIINFO {
  std::uint32_t cbSize = 0;
  // A union of DOCHOSTUIFLAG_ bits; DOCHOSTUIDBLCLK_ values belong in dwDoubleClick instead.
  std::uint32_t dwFlags = 0;
  std::uint32_t dwDoubleClick = 0;
  const char16_t* pchHostCss = nullptr;
  const char16_t* pchHostNS = nullptr;
};

// The DOCHOSTUIFLAG_ values are single bits, joined with |: NO3DBORDER and SCROLL_NO together give
// 0x4 | 0x8 = 0xC.
constexpr std::uint32_t DOCHOSTUIFLAG_NO3DBORDER = 0x4;
constexpr std::uint32_t DOCHOSTUIFLAG_SCROLL_NO = 0x8;
constexpr std::uint32_t DOCHOSTUIFLAG_DISABLE_SCRIPT_INACTIVE = 0x10;
constexpr std::uint32_t DOCHOSTUIFLAG_OVERRIDEBEHAVIORFACTORY = 0x400;
constexpr std::uint32_t DOCHOSTUIFLAG_ENABLE_FORMS_AUTOCOMPLETE = 0x4000;
constexpr std::uint32_t DOCHOSTUIDBLCLK_DEFAULT = 0;

// Context menu kinds.
constexpr std::uint32_t CONTEXT_MENU_DEFAULT = 0;
// The kinds are consecutive numbers, not bits, so compare them with ==: used as a mask, TABLE (3)
// would also match IMAGE (1) and CONTROL (2).
constexpr std::uint32_t CONTEXT_MENU_IMAGE = 1;
constexpr std::uint32_t CONTEXT_MENU_CONTROL = 2;
constexpr std::uint32_t CONTEXT_MENU_TABLE = 3;
constexpr std::uint32_t CONTEXT_MENU_TEXTSELECT = 4;
constexpr std::uint32_t CONTEXT_MENU_ANCHOR = 5;

// A void* handed out for this interface must be made from a pointer to this class, not from the
// site itself: the site has several polymorphic bases at different addresses, and a void* loses
// the adjustment between them.
class IDocHostUIHandler {
public:
  virtual HRESULT ShowContextMenu(std::uint32_t dwID, const TPoint* ppt, IUnknown* pcmdtReserved,
                                  IDispatch* pdispReserved) = 0;
  virtual HRESULT GetHostInfo(TDOCHOSTUIINFO* pInfo) = 0;
  virtual HRESULT ShowUI(std::uint32_t dwID, IUnknown* pActiveObject, IUnknown* pCommandTarget,
                         IUnknown* pFrame, IUnknown* pDoc) = 0;
  virtual HRESULT HideUI() = 0;
  virtual HRESULT UpdateUI() = 0;
  virtual HRESULT EnableModeless(bool fEnable) = 0;
  virtual HRESULT OnDocWindowActivate(bool fActivate) = 0;
  virtual HRESULT OnFrameWindowActivate(bool fActivate) = 0;
  virtual HRESULT ResizeBorder(const TRect* prcBorder, IUnknown* pUIWindow, bool fRameWindow) = 0;
  virtual HRESULT TranslateAccelerator(const TMsg* lpMsg, const TGUID* pguidCmdGroup,
                                       std::uint32_t nCmdID) = 0;
  virtual HRESULT GetOptionKeyPath(std::u16string* pchKey, std::uint32_t dw) = 0;
  virtual HRESULT GetDropTarget(IUnknown* pDropTarget, IUnknown** ppDropTarget) = 0;
  virtual HRESULT GetExternal(DispatchPtr* ppDispatch) = 0;
  virtual HRESULT TranslateUrl(std::uint32_t dwTranslate, const std::u16string& pchURLIn,
                               std::u16string* ppchURLOut) = 0;
  virtual HRESULT FilterDataObject(IUnknown* pDO, IUnknown** ppDORet) = 0;

protected:
  // Protected and not virtual, so deleting through an interface pointer does not compile. The
  // control owns the site through a unique_ptr, and the site's Release only lowers a count:
  // reaching zero destroys nothing.
  ~IDocHostUIHandler() = default;
};

class IDocHostShowUI {
public:
  virtual HRESULT ShowMessage(std::uint32_t hwnd, const std::u16string& lpstrText,
                              const std::u16string& lpstrCaption, std::int32_t dwType,
                              const std::u16string& lpstrHelpFile, std::int32_t dwHelpContext,
                              std::int32_t* plResult) = 0;
  virtual HRESULT ShowHelp(std::uint32_t hwnd, const std::u16string& pszHelpFile,
                           std::int32_t uCommand, std::int32_t dwData, TPoint ptMouse,
                           IDispatch* pDispatchObjectHit) = 0;

protected:
  ~IDocHostShowUI() = default;
};

// Bits of Invoke's wFlags; test them with &, since one call may set several, as in METHOD |
// PROPERTYGET = 3.
constexpr std::uint16_t DISPATCH_METHOD = 1;
constexpr std::uint16_t DISPATCH_PROPERTYGET = 2;
constexpr std::uint16_t DISPATCH_PROPERTYPUT = 4;

// The ids arrive as Invoke's dispIdMember. Their numbering has gaps (-707, -708 and -713 are not
// defined here), so match them one by one, not by range or as an index.
constexpr DISPID DISPID_AMBIENT_BACKCOLOR = -701;
constexpr DISPID DISPID_AMBIENT_DISPLAYNAME = -702;
constexpr DISPID DISPID_AMBIENT_FONT = -703;
constexpr DISPID DISPID_AMBIENT_FORECOLOR = -704;
constexpr DISPID DISPID_AMBIENT_LOCALEID = -705;
constexpr DISPID DISPID_AMBIENT_MESSAGEREFLECT = -706;
constexpr DISPID DISPID_AMBIENT_USERMODE = -709;
constexpr DISPID DISPID_AMBIENT_UIDEAD = -710;
constexpr DISPID DISPID_AMBIENT_SHOWGRABHANDLES = -711;
constexpr DISPID DISPID_AMBIENT_SHOWHATCHING = -712;
constexpr DISPID DISPID_AMBIENT_SUPPORTSMNEMONICS = -714;
constexpr DISPID DISPID_AMBIENT_AUTOCLIP = -715;
constexpr DISPID DISPID_AMBIENT_DLCONTROL = -5512;

// Download-control flags the ambient DLCONTROL carries.
constexpr std::uint32_t DLCTL_DLIMAGES = 0x10;
// The flags point two ways: DLIMAGES, VIDEOS and BGSOUNDS permit a kind of content, while the NO_
// flags forbid one. A set of 0 therefore withholds images, video and sounds but leaves scripts on;
// the three permissions together make 0x70.
constexpr std::uint32_t DLCTL_VIDEOS = 0x20;
constexpr std::uint32_t DLCTL_BGSOUNDS = 0x40;
constexpr std::uint32_t DLCTL_NO_SCRIPTS = 0x80;
constexpr std::uint32_t DLCTL_NO_JAVA = 0x100;
constexpr std::uint32_t DLCTL_NO_RUNACTIVEXCTLS = 0x200;
constexpr std::uint32_t DLCTL_NO_DLACTIVEXCTLS = 0x400;
constexpr std::uint32_t DLCTL_DOWNLOADONLY = 0x800;
constexpr std::uint32_t DLCTL_NO_FRAMEDOWNLOAD = 0x1000;
constexpr std::uint32_t DLCTL_RESYNCHRONIZE = 0x2000;
constexpr std::uint32_t DLCTL_PRAGMA_NO_CACHE = 0x4000;
constexpr std::uint32_t DLCTL_FORCEOFFLINE = 0x10000000;
constexpr std::uint32_t DLCTL_NO_CLIENTPULL = 0x20000000;
constexpr std::uint32_t DLCTL_SILENT = 0x40000000;
// Takes the top bit, so keep sets unsigned: in a 32-bit signed integer this flag alone reads as
// -2147483648.
constexpr std::uint32_t DLCTL_OFFLINE = 0x80000000;

// cArgs counts the Variants at rgvarg. The defaults, null and 0, describe a call without
// arguments, such as a plain property read.
struct TDispParams {
  Variant* rgvarg = nullptr;
  std::uint32_t cArgs = 0;
};

// The ambient properties, which the site answers for IID_IDispatch: read by dispatch id.
class IAmbientDispatch {
public:
  virtual HRESULT GetTypeInfoCount(std::uint32_t* pctinfo) = 0;
  virtual HRESULT GetTypeInfo(std::uint32_t iTInfo, LCID lcid, void** ppTInfo) = 0;
  virtual HRESULT GetIDsOfNames(const TGUID& riid, const std::u16string* rgszNames,
                                std::uint32_t cNames, LCID lcid, DISPID* rgDispId) = 0;
  virtual HRESULT Invoke(DISPID dispIdMember, const TGUID& riid, LCID lcid, std::uint16_t wFlags,
                         TDispParams* pDispParams, Variant* pVarResult, void* pExcepInfo,
                         std::uint32_t* puArgErr) = 0;

protected:
  ~IAmbientDispatch() = default;
};

} // namespace Quorvel
