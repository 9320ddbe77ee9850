/*
 * Plays the engine's part towards the control's host site: the tests call the UI, message and
 * ambient-property interfaces that the site gave the fake engine, and check statuses, outputs and
 * events. THandlers holds the event handlers; a test sets their answers in its fields before a
 * call and reads its log afterwards. Handlers are connected test by test, so the site's own
 * answers can be compared with those of a handler that replies and one that throws. Ambient
 * properties are read through Invoke, directly or with the fake engine's help.
 */
#include "browser/UIWebBrowser.h"
#include "platform/Locale.h"
#include "platform/OleError.h"
#include "platform/PopupMenu.h"
#include "platform/WideString.h"
#include "tests/support/BrowserFixture.h"
#include "tests/support/Display.h"
#include "tests/support/ErrorLog.h"
#include "tests/support/FakeEngine.h"

#include <gtest/gtest.h>
#include <gtkmm/menu.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/window.h>

#include <cstdlib>
#include <functional>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// A stand-in for the engine's COM objects passed through the host calls.
class TDummyUnknown final : public IUnknown {
public:
  HRESULT QueryInterface(const TGUID&, void**) override { return E_NOINTERFACE; }
  // The counts are fixed because the object is a member of the fixture; no Release may destroy it.
  std::uint32_t AddRef() override { return 1; }
  std::uint32_t Release() override { return 1; }
};

// The host UI events of one test: each records its call and does what the test says.
struct THandlers {
  std::vector<std::string> Log;
  TObject* Sender = nullptr;
  // Makes the handlers fail from within Check.
  bool Throw = false;
  // The status that the handlers with a Done parameter hand back.
  HRESULT Done = S_OK;
  IUnknown* Out = nullptr;
  DispatchPtr External;
  TShiftState Shift;
  std::uint16_t Key = 0;

  // The call is logged before the throw, so a failing handler still leaves its name. Handlers call
  // this last, after filling their outputs; a throw therefore comes with outputs already written,
  // and the tests can see whether the site discards them.
  void Check(const char* Name, TObject* S) {
    Sender = S;
    Log.push_back(Name);
    if (Throw)
      throw EOleError(E_FAIL, std::string(Name) + " failed");
  }
  void ContextMenu(TObject* S, std::uint32_t, const TPoint*) { Check("menu", S); }
  void Accelerator(TObject* S, std::uint16_t& VirtualKey, TShiftState& ShiftStates, HRESULT& D) {
    Key = VirtualKey;
    Shift = ShiftStates;
    // The site has to start Done as S_FALSE, so that a handler which leaves it alone does not
    // swallow the key.
    EXPECT_EQ(D, S_FALSE);
    D = Done;
    Check("accelerator", S);
  }
  void GetExternal(TObject* S, DispatchPtr& pp) {
    // The output must reach the handler cleared, whatever the engine's variable held before.
    EXPECT_EQ(pp, nullptr);
    pp = External;
    Check("external", S);
  }
  void GetDropTarget(TObject* S, IUnknown*, IUnknown*& pp, HRESULT& D) {
    EXPECT_EQ(pp, nullptr);
    pp = Out;
    D = Done;
    Check("drop", S);
  }
  void FilterDataObject(TObject* S, IUnknown*, IUnknown*& pp, HRESULT& D) {
    EXPECT_EQ(pp, nullptr);
    pp = Out;
    D = Done;
    Check("filter", S);
  }
  void TranslateUrl(TObject* S, std::uint32_t, const std::u16string& In, std::u16string* pOut,
                    HRESULT& D) {
    // The engine may pass no output, so there may be nowhere to put the address.
    if (pOut != nullptr)
      *pOut = In + u"#translated";
    D = Done;
    Check("url", S);
  }
  void ShowMessage(TObject* S, std::uint32_t, const std::u16string& Text,
                   const std::u16string& Caption, std::int32_t Type, const std::u16string&,
                   std::int32_t, std::int32_t& Result) {
    // This entry comes on top of the one from Check, so one message leaves two entries in the log.
    Log.push_back("message " + Utf16ToUtf8(Text) + "|" + Utf16ToUtf8(Caption) + "|" +
                  std::to_string(Type));
    Result = 42;
    Check("message", S);
  }
  void ShowHelp(TObject* S, std::uint32_t, const std::u16string&, std::int32_t, std::int32_t,
                TPoint, IDispatch*) {
    Check("help", S);
  }
  void HostInfo(TObject* S, TDOCHOSTUIINFO& Info) {
    Info.dwDoubleClick = 2;
    Check("hostinfo", S);
  }
};

class HostSite : public TBrowserFixture {
protected:
  // Takes the interfaces as the engine holds them, so the calls in the tests go the same way as
  // the engine's.
  void Prepare() override {
    UI = Engine->HostUIHandler();
    Show = Engine->HostShowUI();
    Ambient = Engine->Ambient();
    ASSERT_NE(UI, nullptr);
    ASSERT_NE(Show, nullptr);
    ASSERT_NE(Ambient, nullptr);
  }
  // The handlers that answer through Done or an output.
  void ConnectAnsweringHandlers() {
    // Leaves out the context menu, accelerator and host-info events, which the tests connect
    // themselves when they need them.
    TUIWebBrowser& C = *Control;
    C.onUIGetDropTarget = TUIWebBrowserGetDropTarget::Of<&THandlers::GetDropTarget>(&H);
    C.onUIFilterDataObject = TUIWebBrowserFilterDataObject::Of<&THandlers::FilterDataObject>(&H);
    C.onUIGetExternal = TUIWebBrowserGetExternal::Of<&THandlers::GetExternal>(&H);
    C.OnUITranslateUrl = TUIWebBrowserTranslateUrl::Of<&THandlers::TranslateUrl>(&H);
    C.onUIShowMessage = TUIWebBrowserShowMessage::Of<&THandlers::ShowMessage>(&H);
    C.onUIShowHelp = TUIWebBrowserShowHelp::Of<&THandlers::ShowHelp>(&H);
  }

  IDocHostUIHandler* UI = nullptr;
  IDocHostShowUI* Show = nullptr;
  IAmbientDispatch* Ambient = nullptr;
  THandlers H;
  TDummyUnknown Dummy;
};

TEST_F(HostSite, AnswersItsThreeInterfacesOnly) {
  // Starts as a valid pointer so that the clearing on a refused interface can be seen.
  void* Obj = &Dummy;
  EXPECT_EQ(Engine->Site->QueryInterface(IID_IWebBrowser2, &Obj), E_NOINTERFACE);
  EXPECT_EQ(Obj, nullptr);
  EXPECT_EQ(Engine->Site->QueryInterface(IID_IUnknown, &Obj), S_OK);
  // Asking for IUnknown has to give the site's own address, as COM compares objects by that
  // pointer.
  EXPECT_EQ(Obj, Engine->Site);
}

TEST_F(HostSite, GetHostInfoFlagsSizeAndDoubleClick) {
  // The fields start with odd values, so that what the site writes can be told from what it
  // leaves.
  TDOCHOSTUIINFO Info{999, 0xFFFF, 7, u"css", u"ns"};
  EXPECT_EQ(UI->GetHostInfo(&Info), S_OK);
  // Three 32-bit fields make 12 bytes; the two strings after them are not counted.
  EXPECT_EQ(Info.cbSize, 12u);
  EXPECT_EQ(Info.dwFlags, 0x4000u);
  EXPECT_EQ(Info.dwDoubleClick, 0u);
  EXPECT_EQ(std::u16string(Info.pchHostCss), u"css") << "fields beyond the third are left";
  Control->IeNO3DBORDER = Control->IeSCROLL_hidden = Control->IeDontSCRIPT = true;
  Control->IeNoBehavior = true;
  UI->GetHostInfo(&Info);
  // The 0x4000 from before plus 0x41C for the four options just set.
  EXPECT_EQ(Info.dwFlags, 0x441Cu);
  Control->IeAutoComplete = false;
  Control->IeNO3DBORDER = false;
  UI->GetHostInfo(&Info);
  // Clearing the two options takes 0x4000 and 0x4 away: 0x441C becomes 0x418.
  EXPECT_EQ(Info.dwFlags, 0x418u);
  EXPECT_TRUE(Engine->CallsOf("GetPropertyByID").empty()) << "options are stored values";
}

TEST_F(HostSite, GetHostInfoEventMayAdjustTheRecord) {
  Control->onUIGetHostInfo = TUIWebBrowserGetHostInfo::Of<&THandlers::HostInfo>(&H);
  TDOCHOSTUIINFO Info;
  EXPECT_EQ(UI->GetHostInfo(&Info), S_OK);
  // The site had filled in 0; the event comes after that, so the handler's value is the one the
  // engine gets.
  EXPECT_EQ(Info.dwDoubleClick, 2u);
  // The cast gives the address of the TObject base, the same kind of pointer the handler stored.
  EXPECT_EQ(H.Sender, static_cast<TObject*>(Control.get()));
}

TEST_F(HostSite, MethodsWithFixedAnswers) {
  EXPECT_EQ(UI->ShowUI(0, nullptr, nullptr, nullptr, nullptr), S_FALSE);
  EXPECT_EQ(UI->HideUI(), S_FALSE);
  EXPECT_EQ(UI->UpdateUI(), S_FALSE);
  EXPECT_EQ(UI->EnableModeless(true), E_NOTIMPL);
  EXPECT_EQ(UI->OnDocWindowActivate(true), S_FALSE);
  EXPECT_EQ(UI->OnFrameWindowActivate(false), S_FALSE);
  EXPECT_EQ(UI->ResizeBorder(nullptr, nullptr, true), S_FALSE);
  std::u16string Key = u"untouched";
  EXPECT_EQ(UI->GetOptionKeyPath(&Key, 0), S_FALSE);
  EXPECT_EQ(Key, u"untouched");
  // Not zero at the start, since the output must be cleared even though the method answers
  // E_NOTIMPL.
  std::uint32_t Count = 5;
  EXPECT_EQ(Ambient->GetTypeInfoCount(&Count), E_NOTIMPL);
  EXPECT_EQ(Count, 0u);
  void* TypeInfo = &Count;
  EXPECT_EQ(Ambient->GetTypeInfo(0, 0, &TypeInfo), E_NOTIMPL);
  EXPECT_EQ(TypeInfo, nullptr);
  DISPID Id = 0;
  const std::u16string Name = u"x";
  EXPECT_EQ(Ambient->GetIDsOfNames(IID_IUnknown, &Name, 1, 0, &Id), E_NOTIMPL);
}

TEST_F(HostSite, ContextMenuRaisesTheEventThenLetsTheEngineOrTheHostShowIt) {
  Control->OnUIShowContextMenu = TUIWebBrowserShowContextMenu::Of<&THandlers::ContextMenu>(&H);
  const TPoint Point{30, 40};
  // S_FALSE leaves the menu to the engine; the S_OK answers below tell it that the host has dealt
  // with it.
  EXPECT_EQ(UI->ShowContextMenu(CONTEXT_MENU_ANCHOR, &Point, nullptr, nullptr), S_FALSE);
  Control->IeNoContext = true;
  // No menu is assigned yet, so S_OK here means that no menu appears at all.
  EXPECT_EQ(UI->ShowContextMenu(CONTEXT_MENU_DEFAULT, &Point, nullptr, nullptr), S_OK);
  Gtk::Menu Menu;
  Gtk::MenuItem Item("項目");
  Menu.append(Item);
  Menu.show_all();
  SetAutoPopup(Menu, false);
  Control->PopupMenu = &Menu;
  EXPECT_EQ(UI->ShowContextMenu(CONTEXT_MENU_DEFAULT, &Point, nullptr, nullptr), S_OK);
  // Lets pending events run first; a menu that was wrongly about to open would otherwise be
  // missed.
  Application().ProcessMessages();
  EXPECT_FALSE(Menu.get_mapped()) << "AutoPopup false: nothing pops up";
  SetAutoPopup(Menu, true);
  EXPECT_EQ(UI->ShowContextMenu(CONTEXT_MENU_DEFAULT, &Point, nullptr, nullptr), S_OK);
  Application().ProcessMessages();
  EXPECT_TRUE(Menu.get_visible()) << "the control's menu pops up";
  Menu.popdown();
  // Four calls, four events: the event is raised even when the engine's menu is suppressed.
  EXPECT_EQ(H.Log, std::vector<std::string>(4, "menu"));
  EXPECT_EQ(Engine->CountOf("GetPropertyByID") + Engine->CountOf("SetPropertyByID"), 0u)
      << "the option takes effect without a call to the engine";
  // Menu is a local variable, so the control must let go of it before it is destroyed.
  Control->PopupMenu = nullptr;
}

TEST_F(HostSite, TranslateAcceleratorSwallowsEverythingWhenDisabled) {
  Control->onUITranslateAccelerator =
      TUIWebBrowserTranslateAccelerator::Of<&THandlers::Accelerator>(&H);
  Control->IeEnableAccelerator = false;
  TMsg Msg{nullptr, WM_KEYDOWN, VK_F5, 0, nullptr};
  // S_OK tells the engine that the key has been used. With accelerators disabled that is the
  // answer before any event is raised, for WM_CHAR as well as for WM_KEYDOWN.
  EXPECT_EQ(UI->TranslateAccelerator(&Msg, nullptr, 0), S_OK);
  Msg.message = WM_CHAR;
  EXPECT_EQ(UI->TranslateAccelerator(&Msg, nullptr, 0), S_OK);
  EXPECT_TRUE(H.Log.empty());
}

TEST_F(HostSite, TranslateAcceleratorAnswersDone) {
  // Wider than 16 bits on purpose: 0x12345 reaches the handler as 0x2345.
  TMsg Msg{nullptr, WM_KEYDOWN, 0x12345, 0, nullptr};
  EXPECT_EQ(UI->TranslateAccelerator(&Msg, nullptr, 0), S_FALSE) << "no handler";
  Control->onUITranslateAccelerator =
      TUIWebBrowserTranslateAccelerator::Of<&THandlers::Accelerator>(&H);
  H.Done = S_OK;
  EXPECT_EQ(UI->TranslateAccelerator(&Msg, nullptr, 0), S_OK);
  EXPECT_EQ(H.Key, 0x2345) << "the low 16 bits of wParam";
  // The handler gets its key by reference, yet the engine's message must keep its full value.
  EXPECT_EQ(Msg.wParam, 0x12345u);
  H.Done = S_FALSE;
  EXPECT_EQ(UI->TranslateAccelerator(&Msg, nullptr, 0), S_FALSE);
  EXPECT_EQ(UI->TranslateAccelerator(nullptr, nullptr, 0), S_FALSE);
}

TEST_F(HostSite, TranslateAcceleratorShiftStatesFromTheKeyState) {
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "xdotool is needed to hold keys down";
  Control->onUITranslateAccelerator =
      TUIWebBrowserTranslateAccelerator::Of<&THandlers::Accelerator>(&H);
  TMsg Msg{nullptr, WM_KEYDOWN, 'A', 0, nullptr};
  // The keys are pressed through the display server, so their state arrives some time after the
  // command returns.
  ASSERT_EQ(std::system("xdotool keydown ctrl keydown shift"), 0);
  // Waits up to 200 times 10 ms, about two seconds, and handles events in between so that the key
  // state can change.
  for (int I = 0; I < 200 && !(IsKeyDown(VK_CONTROL) && IsKeyDown(VK_SHIFT)); ++I) {
    Application().ProcessMessages();
    g_usleep(10000);
  }
  UI->TranslateAccelerator(&Msg, nullptr, 0);
  // Released before the first check, so that no key is held down longer than the one call needs.
  std::system("xdotool keyup shift keyup ctrl");
  // The second call expects no shift states, so it has to wait until both releases have arrived.
  for (int I = 0; I < 200 && (IsKeyDown(VK_CONTROL) || IsKeyDown(VK_SHIFT)); ++I) {
    Application().ProcessMessages();
    g_usleep(10000);
  }
  EXPECT_EQ(H.Shift, (TShiftState{ssShift, ssCtrl}));
  UI->TranslateAccelerator(&Msg, nullptr, 0);
  EXPECT_EQ(H.Shift, TShiftState{});
}

TEST_F(HostSite, OutputsClearedAndStatusesWithoutHandlers) {
  // Outputs start with a valid object so that clearing shows. The answers without a handler differ
  // by method: S_OK for the drop target, S_FALSE for the data object and E_NOTIMPL for the
  // external object.
  IUnknown* Out = &Dummy;
  EXPECT_EQ(UI->GetDropTarget(&Dummy, &Out), S_OK);
  EXPECT_EQ(Out, nullptr);
  Out = &Dummy;
  EXPECT_EQ(UI->FilterDataObject(&Dummy, &Out), S_FALSE);
  EXPECT_EQ(Out, nullptr);
  DispatchPtr External = std::make_shared<TFakeDocument>(u"", u"");
  EXPECT_EQ(UI->GetExternal(&External), E_NOTIMPL);
  EXPECT_EQ(External, nullptr);
  // Unlike the object pointers, the address and the message result below keep their old values
  // when nobody answers.
  std::u16string Url = u"kept";
  EXPECT_EQ(UI->TranslateUrl(0, u"http://in/", &Url), S_FALSE);
  EXPECT_EQ(Url, u"kept");
  std::int32_t Result = 7;
  EXPECT_EQ(Show->ShowMessage(0, u"t", u"c", 0, u"", 0, &Result), S_FALSE);
  EXPECT_EQ(Result, 7);
  EXPECT_EQ(Show->ShowHelp(0, u"", 0, 0, {}, nullptr), S_OK);
  // Output pointers the engine passes as none are not written.
  EXPECT_EQ(UI->GetDropTarget(nullptr, nullptr), S_OK);
  EXPECT_EQ(UI->FilterDataObject(nullptr, nullptr), S_FALSE);
  EXPECT_EQ(UI->GetExternal(nullptr), E_NOTIMPL);
  EXPECT_EQ(Show->ShowMessage(0, u"", u"", 0, u"", 0, nullptr), S_FALSE);
}

TEST_F(HostSite, HandlersAnswerThroughDoneAndOutputs) {
  TUIWebBrowser& C = *Control;
  ConnectAnsweringHandlers();
  // A status that none of the fixed answers uses, so finding it again proves that Done is passed
  // on unchanged.
  H.Done = static_cast<HRESULT>(0x80001234);
  H.Out = &Dummy;
  H.External = std::make_shared<TFakeDocument>(u"", u"");
  IUnknown* Out = nullptr;
  EXPECT_EQ(UI->GetDropTarget(nullptr, &Out), H.Done);
  EXPECT_EQ(Out, &Dummy);
  Out = nullptr;
  EXPECT_EQ(UI->FilterDataObject(nullptr, &Out), H.Done);
  EXPECT_EQ(Out, &Dummy);
  DispatchPtr External;
  // This event has no Done; here S_OK goes with the object that the handler supplied.
  EXPECT_EQ(UI->GetExternal(&External), S_OK);
  EXPECT_EQ(External, H.External);
  std::u16string Url;
  EXPECT_EQ(UI->TranslateUrl(0, u"http://in/", &Url), H.Done);
  EXPECT_EQ(Url, u"http://in/#translated");
  std::int32_t Result = 0;
  // The status stays S_FALSE even with a handler; its answer travels in Result alone.
  EXPECT_EQ(Show->ShowMessage(0, u"本文", u"題", 48, u"", 0, &Result), S_FALSE);
  EXPECT_EQ(Result, 42);
  EXPECT_EQ(Show->ShowHelp(0, u"", 0, 0, {1, 2}, nullptr), S_OK);
  EXPECT_EQ(H.Sender, static_cast<TObject*>(&C));
  EXPECT_EQ(H.Log, (std::vector<std::string>{"drop", "filter", "external", "url",
                                             "message 本文|題|48", "message", "help"}));
}

TEST_F(HostSite, ARaisingHandlerGoesToTheErrorReportAndTheMethodAnswersAsWithoutOne) {
  // Created before the calls, so that it collects the reports of the handlers that throw.
  TErrorLog Report;
  TUIWebBrowser& C = *Control;
  C.OnUIShowContextMenu = TUIWebBrowserShowContextMenu::Of<&THandlers::ContextMenu>(&H);
  C.onUITranslateAccelerator = TUIWebBrowserTranslateAccelerator::Of<&THandlers::Accelerator>(&H);
  ConnectAnsweringHandlers();
  C.onUIGetHostInfo = TUIWebBrowserGetHostInfo::Of<&THandlers::HostInfo>(&H);
  H.Throw = true;
  // Done and the outputs are set to values that would show if the site used them. As the handlers
  // fill them in before they throw, the null pointers and default statuses below mean that they
  // were thrown away.
  H.Done = S_OK;
  H.Out = &Dummy;
  H.External = std::make_shared<TFakeDocument>(u"", u"");
  TMsg Msg{nullptr, WM_KEYDOWN, 'A', 0, nullptr};
  IUnknown* Out = nullptr;
  DispatchPtr External;
  std::u16string Url = u"kept";
  TDOCHOSTUIINFO Info;
  EXPECT_EQ(UI->ShowContextMenu(0, nullptr, nullptr, nullptr), S_FALSE);
  EXPECT_EQ(UI->TranslateAccelerator(&Msg, nullptr, 0), S_FALSE);
  EXPECT_EQ(UI->GetDropTarget(nullptr, &Out), S_OK);
  EXPECT_EQ(Out, nullptr);
  EXPECT_EQ(UI->FilterDataObject(nullptr, &Out), S_FALSE);
  EXPECT_EQ(Out, nullptr);
  EXPECT_EQ(UI->GetExternal(&External), E_NOTIMPL);
  EXPECT_EQ(External, nullptr);
  EXPECT_EQ(UI->TranslateUrl(0, u"http://in/", &Url), S_FALSE);
  EXPECT_EQ(Url, u"kept");
  EXPECT_EQ(Show->ShowMessage(0, u"", u"", 0, u"", 0, nullptr), S_FALSE);
  EXPECT_EQ(Show->ShowHelp(0, u"", 0, 0, {}, nullptr), S_OK);
  EXPECT_EQ(UI->GetHostInfo(&Info), S_OK);
  // The handler had set 2 before it failed, so the record must go back to what the site filled in.
  EXPECT_EQ(Info.dwDoubleClick, 0u);
  // One report for each of the nine calls above.
  EXPECT_EQ(Report.Messages.size(), 9u);
}

TEST_F(HostSite, AmbientPropertiesWithTheirTypes) {
  // The engine reads the type along with the value, so the types are checked apart: the locale is
  // unsigned (VT_UI4), while the colours are signed (VT_I4).
  const struct {
    DISPID Id;
    TVarType Type;
  } Cases[] = {{-5512, VT_I4},  {-715, VT_BOOL}, {-714, VT_BOOL},     {-712, VT_BOOL},
               {-711, VT_BOOL}, {-710, VT_BOOL}, {-709, VT_BOOL},     {-706, VT_BOOL},
               {-705, VT_UI4},  {-704, VT_I4},   {-703, VT_DISPATCH}, {-702, VT_BSTR},
               {-701, VT_I4}};
  for (const auto& Case : Cases) {
    // Starts as a failure, so S_OK must come from the read itself.
    HRESULT Status = E_FAIL;
    const Variant Value = Engine->AmbientProperty(Case.Id, &Status);
    EXPECT_EQ(Status, S_OK) << Case.Id;
    EXPECT_EQ(Value.VarType(), Case.Type) << Case.Id;
  }
  EXPECT_EQ(Engine->AmbientProperty(-715), Variant(true));
  EXPECT_EQ(Engine->AmbientProperty(-714), Variant(true));
  EXPECT_EQ(Engine->AmbientProperty(-712), Variant(false));
  EXPECT_EQ(Engine->AmbientProperty(-711), Variant(false));
  EXPECT_EQ(Engine->AmbientProperty(-710), Variant(false)) << "never in design state";
  EXPECT_EQ(Engine->AmbientProperty(-709), Variant(true));
  EXPECT_EQ(Engine->AmbientProperty(-706), Variant(true));
  EXPECT_EQ(Engine->AmbientProperty(-705),
            Variant(static_cast<std::uint32_t>(GetUserDefaultLCID())));
  Control->Color = 0x00123456;
  // The colour was changed a line earlier, so the property is taken from the control at the time
  // of the read.
  EXPECT_EQ(Engine->AmbientProperty(-701), Variant(0x00123456));
}

TEST_F(HostSite, DownloadControlAmbient) {
  EXPECT_EQ(Engine->AmbientProperty(DISPID_AMBIENT_DLCONTROL), Variant(0x70));
  Control->DownLoadControl = TDownLoadControl_::FromBits(0x7FFF);
  // All fifteen options give 0xF0007FF0; read as a signed 32-bit number that is -268402704.
  EXPECT_EQ(Engine->AmbientProperty(DISPID_AMBIENT_DLCONTROL), Variant(-268402704));
  Control->DownLoadControl = TDownLoadControl_{CS_OffLine};
  const Variant OffLine = Engine->AmbientProperty(DISPID_AMBIENT_DLCONTROL);
  EXPECT_EQ(OffLine.VarType(), VT_I4);
  // This flag is the sign bit, so the value has to come back negative and not in a wider type.
  EXPECT_EQ(OffLine.AsInteger(), static_cast<std::int32_t>(0x80000000));
}

TEST_F(HostSite, DisplayNameIsTheEngineNameReadAtThatMoment) {
  EXPECT_EQ(Engine->AmbientProperty(DISPID_AMBIENT_DISPLAYNAME), Variant(u"FakeEngine"));
  // \xD800 is half of a surrogate pair without its partner, which is no valid character and comes
  // out as "?".
  Engine->Properties[DISPID_NAME] = Variant(u"名前\xD800");
  EXPECT_EQ(Engine->AmbientProperty(DISPID_AMBIENT_DISPLAYNAME), Variant(u"名前?"));
  // Two reads of the property make two calls to the engine, so the name is not kept between them.
  EXPECT_EQ(Engine->CountOf("GetPropertyByID"), 2u);
}

TEST_F(HostSite, FontAmbientIsAnObjectWithNameAndSize) {
  // The shared pointer keeps the font object alive after the temporary Variant is gone.
  const DispatchPtr Font = Engine->AmbientProperty(DISPID_AMBIENT_FONT).AsDispatch();
  ASSERT_NE(Font, nullptr);
  EXPECT_EQ(Font->GetProperty(u"name").VarType(), VT_BSTR);
  EXPECT_GT(Font->GetProperty(u"Size").AsInteger(), 0);
  // An unknown property name raises an error instead of giving an empty value.
  EXPECT_THROW(Font->GetProperty(u"Colour"), EOleError);
}

TEST_F(HostSite, InvokeOnlyAnswersPropertyReadsOfTheTable) {
  Variant Result(u"untouched");
  EXPECT_EQ(Ambient->Invoke(DISPID_AMBIENT_USERMODE, IID_IUnknown, 0, DISPATCH_PROPERTYPUT, nullptr,
                            &Result, nullptr, nullptr),
            DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(Ambient->Invoke(DISPID_AMBIENT_USERMODE, IID_IUnknown, 0, DISPATCH_METHOD, nullptr,
                            &Result, nullptr, nullptr),
            DISP_E_MEMBERNOTFOUND);
  // A proper read, but without a place for the result it is refused like the others.
  EXPECT_EQ(Ambient->Invoke(DISPID_AMBIENT_USERMODE, IID_IUnknown, 0, DISPATCH_PROPERTYGET, nullptr,
                            nullptr, nullptr, nullptr),
            DISP_E_MEMBERNOTFOUND);
  // Covers an ID beyond each end of the table, the gap at -713, and two values that are not
  // negative.
  for (DISPID Id : {-5513, -700, -713, 0, 212})
    EXPECT_EQ(Ambient->Invoke(Id, IID_IUnknown, 0, DISPATCH_PROPERTYGET, nullptr, &Result, nullptr,
                              nullptr),
              DISP_E_MEMBERNOTFOUND)
        << Id;
  // Checked after the whole series of refusals: none of them may have touched the result.
  EXPECT_EQ(Result, Variant(u"untouched"));
  // Automation callers often set both flags for a read, so the pair must be accepted although
  // DISPATCH_METHOD alone is not.
  EXPECT_EQ(Ambient->Invoke(DISPID_AMBIENT_USERMODE, IID_IUnknown, 0,
                            DISPATCH_PROPERTYGET | DISPATCH_METHOD, nullptr, &Result, nullptr,
                            nullptr),
            S_OK);
  EXPECT_EQ(Result, Variant(true));
}

TEST_F(HostSite, AFailedAmbientReadIsReportedAndAnswersMemberNotFound) {
  TErrorLog Report;
  Engine->FailOn("GetPropertyByID", E_FAIL);
  // Starts as S_OK, so that a status which was never written would be noticed.
  HRESULT Status = S_OK;
  const Variant Value = Engine->AmbientProperty(DISPID_AMBIENT_DISPLAYNAME, &Status);
  // The engine's E_FAIL goes to the error report; the caller sees the same answer as for an
  // unknown ID.
  EXPECT_EQ(Status, DISP_E_MEMBERNOTFOUND);
  EXPECT_TRUE(Value.IsEmpty());
  EXPECT_EQ(Report.Messages.size(), 1u);
}

} // namespace
