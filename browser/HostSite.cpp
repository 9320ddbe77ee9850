/*
 * Answers what an embedded browser control asks of its host: context menu, interface flags, keys,
 * drop target, external object, messages, help and ambient properties. The THostSite methods pass
 * most calls to an event handler on FControl, going through RaiseEvent so that a handler's error
 * is reported and a default answer is given where the handler's result counts. Fixed settings come
 * from the control's properties, which DownloadControlFlags and HostInfoFlags turn into bit masks.
 * Ambient properties arrive at Invoke, which looks them up with Ambient.
 */
#include "browser/HostSite.h"

#include "platform/Application.h"
#include "platform/Locale.h"
#include "platform/PopupMenu.h"
#include "platform/WideString.h"

#include <gtkmm/menu.h>
#include <gtkmm/stylecontext.h>
#include <pango/pango.h>

#include <cmath>

namespace Quorvel {

namespace {

// Runs an event handler; an error it raises goes to the error report. False then.
template <typename F> bool RaiseEvent(F&& Handler) {
  try {
    Handler();
    return true;
  } catch (...) {
    Application().HandleCurrentException();
    return false;
  }
}

// A host call that hands back an interface through ppOut, answered by Handler(Out, Done): with
// no handler, or when the handler raises, the call answers Default and hands back none.
template <typename F>
HRESULT RaiseForInterface(bool HasHandler, IUnknown** ppOut, HRESULT Default, F&& Handler) {
  // Stands in for a null ppOut, so the handler has a reference to write to either way.
  IUnknown* Unused = nullptr;
  IUnknown*& Out = ppOut != nullptr ? *ppOut : Unused;
  Out = nullptr;
  if (!HasHandler)
    return Default;
  // Starts as Default, so a handler that does not touch Done gives the default answer.
  HRESULT Done = Default;
  if (!RaiseEvent([&] { Handler(Out, Done); })) {
    // The handler may have set Out before it raised, so it is cleared again.
    Out = nullptr;
    return Default;
  }
  return Done;
}

struct TFlagOf {
  TDownLoadControlElement Element;
  std::uint32_t Flag;
};

// Pairs each element of the control's DownLoadControl set with its DLCTL bit. An element without a
// row here would have no effect in DownloadControlFlags.
constexpr TFlagOf DownloadFlags[] = {
    {CS_Images, DLCTL_DLIMAGES},
    {CS_Videos, DLCTL_VIDEOS},
    {CS_BGSounds, DLCTL_BGSOUNDS},
    {CS_NoScripts, DLCTL_NO_SCRIPTS},
    {CS_NoJava, DLCTL_NO_JAVA},
    {CS_NoActiveXRun, DLCTL_NO_RUNACTIVEXCTLS},
    {cs_NoActiveXDownLoad, DLCTL_NO_DLACTIVEXCTLS},
    {CS_DownLoadOnly, DLCTL_DOWNLOADONLY},
    {CS_ReSynchronize, DLCTL_RESYNCHRONIZE},
    {CS_NoCash, DLCTL_PRAGMA_NO_CACHE},
    {CS_NoFrame, DLCTL_NO_FRAMEDOWNLOAD},
    {CS_ForceOffLine, DLCTL_FORCEOFFLINE},
    {CS_NoClientPull, DLCTL_NO_CLIENTPULL},
    {CS_Silent, DLCTL_SILENT},
    {CS_OffLine, DLCTL_OFFLINE},
};

// The ambient font: an object that answers the font's name, size in points and style.
class TAmbientFont final : public IDispatch {
public:
  explicit TAmbientFont(const Pango::FontDescription& Font) : FFont(Font) {}

  Variant GetProperty(std::u16string_view Name) override {
    if (SameName(Name, u"Name"))
      return Utf8ToUtf16(FFont.get_family().raw());
    if (SameName(Name, u"Size"))
      return SizeInPoints();
    // Weights above bold count as bold, and below, an oblique style counts as italic, as the
    // answers are plain booleans.
    if (SameName(Name, u"Bold"))
      return FFont.get_weight() >= Pango::WEIGHT_BOLD;
    if (SameName(Name, u"Italic"))
      return FFont.get_style() != Pango::STYLE_NORMAL;
    RaiseMemberNotFound(Name);
  }
  Variant CallMethod(std::u16string_view Name, std::span<const Variant>) override {
    RaiseMemberNotFound(Name);
  }

private:
  // Pango stores sizes multiplied by PANGO_SCALE, which is 1024: 10240 gives 10 points. An
  // absolute size of 16 pixels gives 16 * 72 / 96 = 12 points. The result is rounded to a whole
  // number.
  std::int32_t SizeInPoints() const {
    const double Size = static_cast<double>(FFont.get_size()) / PANGO_SCALE;
    // An absolute size is in device pixels; 96 of them make an inch.
    const double Points = FFont.get_size_is_absolute() ? Size * 72.0 / 96.0 : Size;
    return static_cast<std::int32_t>(std::lround(Points));
  }
  // A copy, so the object stays valid after the style it was read from changes; it keeps the old
  // font then.
  Pango::FontDescription FFont;
};

// A colour as the framework holds it: 0x00BBGGRR.
std::int32_t ColorValue(const Gdk::RGBA& Color) {
  // Clamping keeps a channel within its own byte. Red 1.0, green 0.5 and blue 0.0 give 255, 128
  // and 0, so the result is 0x000080FF. Alpha is dropped.
  const auto Channel = [](double V) {
    return static_cast<std::int32_t>(std::lround(std::clamp(V, 0.0, 1.0) * 255.0));
  };
  return Channel(Color.get_red()) | (Channel(Color.get_green()) << 8) |
         (Channel(Color.get_blue()) << 16);
}

} // namespace

// Combines the bits of all elements in Set; an empty set gives 0.
std::uint32_t DownloadControlFlags(TDownLoadControl_ Set) {
  std::uint32_t Flags = 0;
  for (const TFlagOf& Entry : DownloadFlags)
    if (Set.Contains(Entry.Element))
      Flags |= Entry.Flag;
  return Flags;
}

// Each property adds its own bit independently of the others, and with none of them set the result
// is 0.
std::uint32_t HostInfoFlags(const TUIWebBrowser& Control) {
  std::uint32_t Flags = 0;
  if (Control.IeNO3DBORDER)
    Flags |= DOCHOSTUIFLAG_NO3DBORDER;
  if (Control.IeSCROLL_hidden)
    Flags |= DOCHOSTUIFLAG_SCROLL_NO;
  if (Control.IeDontSCRIPT)
    Flags |= DOCHOSTUIFLAG_DISABLE_SCRIPT_INACTIVE;
  if (Control.IeNoBehavior)
    Flags |= DOCHOSTUIFLAG_OVERRIDEBEHAVIORFACTORY;
  if (Control.IeAutoComplete)
    Flags |= DOCHOSTUIFLAG_ENABLE_FORMS_AUTOCOMPLETE;
  return Flags;
}

// Each branch casts to the requested interface before storing, because with several base
// interfaces their addresses can differ and void* keeps no type to correct that later. An unknown
// IID sets *Obj to null.
HRESULT TUIWebBrowser::THostSite::QueryInterface(const TGUID& IID, void** Obj) {
  if (Obj == nullptr)
    return E_POINTER;
  if (IID == IID_IUnknown)
    *Obj = static_cast<IUnknown*>(this);
  else if (IID == IID_IDocHostUIHandler)
    *Obj = static_cast<IDocHostUIHandler*>(this);
  else if (IID == IID_IDocHostShowUI)
    *Obj = static_cast<IDocHostShowUI*>(this);
  else if (IID == IID_IDispatch)
    *Obj = static_cast<IAmbientDispatch*>(this);
  else {
    *Obj = nullptr;
    return E_NOINTERFACE;
  }
  // The pointer handed out carries its own reference, which the caller must release.
  AddRef();
  return S_OK;
}

// S_FALSE lets the browser show its own menu, S_OK suppresses it. The event comes first, so a
// handler can still change IeNoContext before it is tested. With IeNoContext set and no automatic
// PopupMenu, no menu is opened here.
HRESULT TUIWebBrowser::THostSite::ShowContextMenu(std::uint32_t dwID, const TPoint* ppt, IUnknown*,
                                                  IDispatch*) {
  TUIWebBrowser& C = FControl;
  if (C.OnUIShowContextMenu)
    RaiseEvent([&] { C.OnUIShowContextMenu(&C, dwID, ppt); });
  if (!C.IeNoContext)
    return S_FALSE;
  if (C.PopupMenu != nullptr && AutoPopup(*C.PopupMenu)) {
    RaiseEvent([&] {
      if (ppt != nullptr)
        PopupAtScreenPoint(*C.PopupMenu, ppt->x, ppt->y);
      else
        C.PopupMenu->popup_at_pointer(nullptr);
    });
  }
  return S_OK;
}

HRESULT TUIWebBrowser::THostSite::GetHostInfo(TDOCHOSTUIINFO* pInfo) {
  if (pInfo == nullptr)
    return E_POINTER;
  // Sets all three fields, and runs a second time when the handler raises, so that half-made
  // changes do not reach the browser.
  const auto Fill = [&] {
    pInfo->cbSize = 12;
    pInfo->dwFlags = HostInfoFlags(FControl);
    pInfo->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
  };
  Fill();
  if (FControl.onUIGetHostInfo && !RaiseEvent([&] { FControl.onUIGetHostInfo(&FControl, *pInfo); }))
    Fill();
  return S_OK;
}

// S_OK tells the browser that the key has been dealt with, so switching IeEnableAccelerator off
// suppresses its shortcuts. S_FALSE lets it process the key as usual.
HRESULT TUIWebBrowser::THostSite::TranslateAccelerator(const TMsg* lpMsg, const TGUID*,
                                                       std::uint32_t) {
  TUIWebBrowser& C = FControl;
  if (!C.IeEnableAccelerator)
    return S_OK;
  TShiftState ShiftStates;
  // The modifiers come from the keyboard state, as wParam carries only the virtual key.
  if (IsKeyDown(VK_CONTROL))
    ShiftStates.Include(ssCtrl);
  if (IsKeyDown(VK_SHIFT))
    ShiftStates.Include(ssShift);
  if (IsKeyDown(VK_MENU))
    ShiftStates.Include(ssAlt);
  std::uint16_t VirtualKey = lpMsg != nullptr ? static_cast<std::uint16_t>(lpMsg->wParam) : 0;
  HRESULT Done = S_FALSE;
  if (C.onUITranslateAccelerator &&
      !RaiseEvent([&] { C.onUITranslateAccelerator(&C, VirtualKey, ShiftStates, Done); }))
    Done = S_FALSE;
  return Done;
}

// With no handler the answer is S_OK with a null interface.
HRESULT TUIWebBrowser::THostSite::GetDropTarget(IUnknown* pDropTarget, IUnknown** ppDropTarget) {
  TUIWebBrowser& C = FControl;
  return RaiseForInterface(
      static_cast<bool>(C.onUIGetDropTarget), ppDropTarget, S_OK,
      [&](IUnknown*& Out, HRESULT& Done) { C.onUIGetDropTarget(&C, pDropTarget, Out, Done); });
}

// Follows the pattern of RaiseForInterface, but with an owning pointer that is reset instead of a
// raw one. The handler has no status to set, so S_OK is returned whenever it finishes, even if it
// leaves Out empty.
HRESULT TUIWebBrowser::THostSite::GetExternal(DispatchPtr* ppDispatch) {
  DispatchPtr Unused;
  DispatchPtr& Out = ppDispatch != nullptr ? *ppDispatch : Unused;
  Out.reset();
  TUIWebBrowser& C = FControl;
  if (!C.onUIGetExternal)
    return E_NOTIMPL;
  if (!RaiseEvent([&] { C.onUIGetExternal(&C, Out); })) {
    Out.reset();
    return E_NOTIMPL;
  }
  return S_OK;
}

HRESULT TUIWebBrowser::THostSite::TranslateUrl(std::uint32_t dwTranslate,
                                               const std::u16string& pchURLIn,
                                               std::u16string* ppchURLOut) {
  TUIWebBrowser& C = FControl;
  if (!C.OnUITranslateUrl)
    return S_FALSE;
  // The handler writes straight into the caller's string, so the old text is kept to put back if
  // it raises.
  const std::u16string Before = ppchURLOut != nullptr ? *ppchURLOut : std::u16string();
  HRESULT Done = S_FALSE;
  if (!RaiseEvent([&] { C.OnUITranslateUrl(&C, dwTranslate, pchURLIn, ppchURLOut, Done); })) {
    if (ppchURLOut != nullptr)
      *ppchURLOut = Before;
    return S_FALSE;
  }
  return Done;
}

// S_FALSE as the default says that the data object was not replaced.
HRESULT TUIWebBrowser::THostSite::FilterDataObject(IUnknown* pDO, IUnknown** ppDORet) {
  TUIWebBrowser& C = FControl;
  return RaiseForInterface(
      static_cast<bool>(C.onUIFilterDataObject), ppDORet, S_FALSE,
      [&](IUnknown*& Out, HRESULT& Done) { C.onUIFilterDataObject(&C, pDO, Out, Done); });
}

HRESULT TUIWebBrowser::THostSite::ShowMessage(std::uint32_t hwnd, const std::u16string& lpstrText,
                                              const std::u16string& lpstrCaption,
                                              std::int32_t dwType,
                                              const std::u16string& lpstrHelpFile,
                                              std::int32_t dwHelpContext, std::int32_t* plResult) {
  TUIWebBrowser& C = FControl;
  std::int32_t Unused = 0;
  // Gives the handler a place for its result even when the caller passes no plResult.
  std::int32_t& Result = plResult != nullptr ? *plResult : Unused;
  if (C.onUIShowMessage)
    RaiseEvent([&] {
      C.onUIShowMessage(&C, hwnd, lpstrText, lpstrCaption, dwType, lpstrHelpFile, dwHelpContext,
                        Result);
    });
  return S_FALSE;
}

// S_OK, with or without a handler, tells the browser that the host has taken care of help, so it
// does not open its own.
HRESULT TUIWebBrowser::THostSite::ShowHelp(std::uint32_t hwnd, const std::u16string& pszHelpFile,
                                           std::int32_t uCommand, std::int32_t dwData,
                                           TPoint ptMouse, IDispatch* pDispatchObjectHit) {
  TUIWebBrowser& C = FControl;
  if (C.onUIShowHelp)
    RaiseEvent([&] {
      C.onUIShowHelp(&C, hwnd, pszHelpFile, uCommand, dwData, ptMouse, pDispatchObjectHit);
    });
  return S_OK;
}

// The site offers no type information; this and GetTypeInfo still clear their outputs, so the
// caller reads no leftover value.
HRESULT TUIWebBrowser::THostSite::GetTypeInfoCount(std::uint32_t* pctinfo) {
  if (pctinfo != nullptr)
    *pctinfo = 0;
  return E_NOTIMPL;
}

HRESULT TUIWebBrowser::THostSite::GetTypeInfo(std::uint32_t, LCID, void** ppTInfo) {
  if (ppTInfo != nullptr)
    *ppTInfo = nullptr;
  return E_NOTIMPL;
}

HRESULT TUIWebBrowser::THostSite::Invoke(DISPID dispIdMember, const TGUID&, LCID,
                                         std::uint16_t wFlags, TDispParams*, Variant* pVarResult,
                                         void*, std::uint32_t*) {
  // Only property reads that have somewhere to put the value are answered; method calls and
  // property writes are refused.
  if ((wFlags & DISPATCH_PROPERTYGET) == 0 || pVarResult == nullptr)
    return DISP_E_MEMBERNOTFOUND;
  std::optional<Variant> Value;
  // A raised error and an unknown id give the same answer, and *pVarResult is left untouched in
  // both cases.
  if (!RaiseEvent([&] { Value = Ambient(dispIdMember); }) || !Value)
    return DISP_E_MEMBERNOTFOUND;
  *pVarResult = std::move(*Value);
  return S_OK;
}

// Returns the value for one ambient property id, or nullopt for an id it does not know, which
// Invoke reports as DISP_E_MEMBERNOTFOUND.
std::optional<Variant> TUIWebBrowser::THostSite::Ambient(DISPID dispIdMember) {
  // No form designer here: the control is always in user mode.
  constexpr bool DesignState = false;
  switch (dispIdMember) {
  case DISPID_AMBIENT_DLCONTROL:
    // The cast to a signed number keeps all the bits, though a flag in the top bit makes the value
    // negative.
    return Variant(static_cast<std::int32_t>(DownloadControlFlags(FControl.DownLoadControl)));
  case DISPID_AMBIENT_AUTOCLIP:
  case DISPID_AMBIENT_SUPPORTSMNEMONICS:
  case DISPID_AMBIENT_MESSAGEREFLECT:
    return Variant(true);
  case DISPID_AMBIENT_SHOWHATCHING:
  case DISPID_AMBIENT_SHOWGRABHANDLES:
    return Variant(false);
  case DISPID_AMBIENT_UIDEAD:
    return Variant(DesignState);
  case DISPID_AMBIENT_USERMODE:
    return Variant(!DesignState);
  case DISPID_AMBIENT_LOCALEID:
    return Variant(static_cast<std::uint32_t>(GetUserDefaultLCID()));
  case DISPID_AMBIENT_FORECOLOR:
    return Variant(ColorValue(FControl.get_style_context()->get_color(Gtk::STATE_FLAG_NORMAL)));
  case DISPID_AMBIENT_FONT:
    // Handed over as an object whose members the browser reads by name. Each request builds a new
    // one from the current style.
    return Variant(DispatchPtr(std::make_shared<TAmbientFont>(
        FControl.get_style_context()->get_font(Gtk::STATE_FLAG_NORMAL))));
  case DISPID_AMBIENT_DISPLAYNAME:
    return Variant(Utf8ToUtf16(Utf16ToUtf8(FControl.GetProperty(DISPID_NAME).AsString())));
  case DISPID_AMBIENT_BACKCOLOR:
    // Comes from the control's own Color property, whereas the text colour above is read from the
    // style context.
    return Variant(FControl.Color);
  default:
    return std::nullopt;
  }
}

} // namespace Quorvel
