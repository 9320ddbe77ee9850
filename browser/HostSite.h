#pragma once

#include "browser/UIWebBrowser.h"

#include <cstdint>
#include <optional>

namespace Quorvel {

// The download-control flags of a DownLoadControl set.
std::uint32_t DownloadControlFlags(TDownLoadControl_ Set);

// The host flags GetHostInfo writes for the control's options.
std::uint32_t HostInfoFlags(const TUIWebBrowser& Control);

// The control's site: the three interfaces the engine asks its host for. It keeps no state
// of its own; every call reads the control's options and events as they are. An error
// raised by a handler goes to the error report, and the method answers as it does
// without a handler.
class TUIWebBrowser::THostSite final : public IUnknown,
                                       public IDocHostUIHandler,
                                       public IDocHostShowUI,
                                       public IAmbientDispatch {
public:
  explicit THostSite(TUIWebBrowser& Control) : FControl(Control) {}

  HRESULT QueryInterface(const TGUID& IID, void** Obj) override;
  std::uint32_t AddRef() override { return ++FRefCount; }
  std::uint32_t Release() override { return FRefCount > 0 ? --FRefCount : 0; }

  HRESULT ShowContextMenu(std::uint32_t dwID, const TPoint* ppt, IUnknown* pcmdtReserved,
                          IDispatch* pdispReserved) override;
  HRESULT GetHostInfo(TDOCHOSTUIINFO* pInfo) override;
  HRESULT ShowUI(std::uint32_t, IUnknown*, IUnknown*, IUnknown*, IUnknown*) override {
    return S_FALSE;
  }
  HRESULT HideUI() override { return S_FALSE; }
  HRESULT UpdateUI() override { return S_FALSE; }
  HRESULT EnableModeless(bool) override { return E_NOTIMPL; }
  HRESULT OnDocWindowActivate(bool) override { return S_FALSE; }
  HRESULT OnFrameWindowActivate(bool) override { return S_FALSE; }
  HRESULT ResizeBorder(const TRect*, IUnknown*, bool) override { return S_FALSE; }
  HRESULT TranslateAccelerator(const TMsg* lpMsg, const TGUID* pguidCmdGroup,
                               std::uint32_t nCmdID) override;
  HRESULT GetOptionKeyPath(std::u16string*, std::uint32_t) override { return S_FALSE; }
  HRESULT GetDropTarget(IUnknown* pDropTarget, IUnknown** ppDropTarget) override;
  HRESULT GetExternal(DispatchPtr* ppDispatch) override;
  HRESULT TranslateUrl(std::uint32_t dwTranslate, const std::u16string& pchURLIn,
                       std::u16string* ppchURLOut) override;
  HRESULT FilterDataObject(IUnknown* pDO, IUnknown** ppDORet) override;

  HRESULT ShowMessage(std::uint32_t hwnd, const std::u16string& lpstrText,
                      const std::u16string& lpstrCaption, std::int32_t dwType,
                      const std::u16string& lpstrHelpFile, std::int32_t dwHelpContext,
                      std::int32_t* plResult) override;
  HRESULT ShowHelp(std::uint32_t hwnd, const std::u16string& pszHelpFile, std::int32_t uCommand,
                   std::int32_t dwData, TPoint ptMouse, IDispatch* pDispatchObjectHit) override;

  HRESULT GetTypeInfoCount(std::uint32_t* pctinfo) override;
  HRESULT GetTypeInfo(std::uint32_t iTInfo, LCID lcid, void** ppTInfo) override;
  HRESULT GetIDsOfNames(const TGUID&, const std::u16string*, std::uint32_t, LCID,
                        DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT Invoke(DISPID dispIdMember, const TGUID& riid, LCID lcid, std::uint16_t wFlags,
                 TDispParams* pDispParams, Variant* pVarResult, void* pExcepInfo,
                 std::uint32_t* puArgErr) override;

private:
  std::optional<Variant> Ambient(DISPID dispIdMember);
  TUIWebBrowser& FControl;
  std::uint32_t FRefCount = 0;
};

} // namespace Quorvel
