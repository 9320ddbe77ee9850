#include "app/Umain.h"

#include "platform/DestroyWatch.h"
#include "platform/VisibleText.h"
#include "platform/WideString.h"

#include <glibmm/main.h>

namespace Quorvel {

namespace {

// Handles what is pending, then waits a little for more, so a wait loop does not spin.
void ProcessMessagesAndWait() {
  Application().ProcessMessages();
  auto Wake = Glib::signal_timeout().connect([] { return false; }, 10);
  Glib::MainContext::get_default()->iteration(true);
  Wake.disconnect();
}

TTabSheet* PageOf(Gtk::Widget& Control) {
  return dynamic_cast<TTabSheet*>(Control.get_parent());
}

} // namespace

TMemo* TForm1::AddressLineOf(const TTabSheet& Page) {
  return dynamic_cast<TMemo*>(Page.Controls(0));
}

TUIWebBrowser* TForm1::BrowserOf(const TTabSheet& Page) {
  return dynamic_cast<TUIWebBrowser*>(Page.Controls(1));
}

TUIWebBrowser* TForm1::ActiveBrowser() const {
  TTabSheet* Page = MyPC.ActivePage();
  return Page != nullptr ? BrowserOf(*Page) : nullptr;
}

TUIWebBrowser* TForm1::AddBrowserTab() {
  auto* Page = Gtk::make_managed<TTabSheet>();
  MyPC.AddPage(*Page);
  Page->PopupMenu = &PopupMenu1;

  auto* Memo = Gtk::make_managed<TMemo>();
  Page->pack_start(*Memo, false, false);
  Memo->SetHeight(24);
  Memo->SetWordWrap(false);
  Memo->SetWantReturns(false);
  Memo->SetWantTabs(false);
  Memo->SetHideSelection(true);
  Memo->SetScrollBars(ssNone);
  Memo->OnDblClick = TNotifyEvent::Of<&TForm1::MDblClick>(this);
  Memo->OnKeyPress = TMemo::TKeyPressEvent::Of<&TForm1::MemoKPress>(this);
  Memo->OnEnter = TNotifyEvent::Of<&TForm1::MEnter>(this);
  Memo->show_all();

  auto* Browser = Gtk::make_managed<TUIWebBrowser>(FEngineFactory);
  Page->pack_start(*Browser, true, true);
  Browser->OnNewWindow2 = TUIWebBrowserNewWindow2::Of<&TForm1::WBNewWindow>(this);
  Browser->OnTitleChange = TUIWebBrowserTitleChange::Of<&TForm1::BSTitleChange>(this);
  Browser->OnBeforeNavigate2 = TUIWebBrowserBeforeNavigate2::Of<&TForm1::WBBeforeNavigate>(this);
  Browser->OnNavigateComplete2 =
      TUIWebBrowserNavigateComplete2::Of<&TForm1::WBNavigateComplete>(this);
  Browser->OnStatusTextChange =
      TUIWebBrowserStatusTextChange::Of<&TForm1::BrowserStatusTextChange>(this);
  Browser->OnProgressChange = TUIWebBrowserProgressChange::Of<&TForm1::BrowserProgressChange>(this);
  Browser->show_all();
  return Browser;
}

void TForm1::MemoKPress(TObject* Sender, char& Key) {
  if (Key != 13)
    return;
  Key = 0;
  auto* Memo = dynamic_cast<TMemo*>(Sender);
  TTabSheet* Page = Memo != nullptr ? PageOf(*Memo) : nullptr;
  if (Page == nullptr)
    return;
  // Sent, the line follows the navigations again.
  Memo->SetModified(false);
  if (TUIWebBrowser* Browser = BrowserOf(*Page))
    Browser->Navigate(Utf8ToUtf16(Memo->Text()), 0, {});
}

void TForm1::MEnter(TObject* Sender) {
  if (auto* Memo = dynamic_cast<TMemo*>(Sender))
    Memo->SelectAll();
}

void TForm1::MDblClick(TObject* Sender) {
  if (auto* Memo = dynamic_cast<TMemo*>(Sender))
    Memo->SelectAll();
}

void TForm1::WBNewWindow(TObject*, DispatchPtr& ppDisp, bool&) {
  TUIWebBrowser* Browser = AddBrowserTab();
  MyPC.SetActivePage(PageOf(*Browser));
  // Other handlers run inside this wait and may close the new tab, or the window.
  TDestroyWatch Watch(*Browser);
  while (!Watch.Gone() && Browser->Busy())
    ProcessMessagesAndWait();
  if (Watch.Gone()) {
    ppDisp = nullptr;
    return;
  }
  ppDisp = Browser->ControlInterface();
}

// The address line shows where the tab's top page goes, unless the user is editing it: a
// page must not rewrite, nor aim, an address the user is typing. A frame's navigation
// (pDisp other than the browser's own object) leaves the line alone, so that a page cannot
// show another address than its own there.
void TForm1::ShowAddress(TObject* Sender, const DispatchPtr& pDisp, const Variant& URL) {
  auto* Browser = dynamic_cast<TUIWebBrowser*>(Sender);
  TTabSheet* Page = Browser != nullptr ? PageOf(*Browser) : nullptr;
  TMemo* Address = Page != nullptr ? AddressLineOf(*Page) : nullptr;
  if (Address == nullptr || pDisp == nullptr || pDisp != Browser->ControlInterface())
    return;
  if (Address->Focused() && Address->Modified())
    return;
  Address->Lines().Clear();
  Address->SetText(VisibleLine(Utf16ToUtf8(URL.AsString())));
}

void TForm1::WBBeforeNavigate(TObject* Sender, const DispatchPtr& pDisp, Variant& URL, Variant&,
                              Variant&, Variant&, Variant&, bool&) {
  ShowAddress(Sender, pDisp, URL);
}

void TForm1::WBNavigateComplete(TObject* Sender, const DispatchPtr& pDisp, Variant& URL) {
  ShowAddress(Sender, pDisp, URL);
}

void TForm1::BSTitleChange(TObject* Sender, const std::u16string& Text) {
  auto* Browser = dynamic_cast<TUIWebBrowser*>(Sender);
  if (TTabSheet* Page = Browser != nullptr ? PageOf(*Browser) : nullptr)
    Page->SetCaption(Utf16ToUtf8(Text));
}

void TForm1::BrowserStatusTextChange(TObject*, const std::u16string& Text) {
  StatusBar1.SetSimpleText(Utf16ToUtf8(Text));
}

void TForm1::BrowserProgressChange(TObject*, std::int32_t Progress, std::int32_t ProgressMax) {
  if (ProgressMax == 0) {
    PBar.SetPosition(0);
    return;
  }
  PBar.SetMax(ProgressMax);
  PBar.SetPosition(Progress);
}

void TForm1::A_QuitExecute(TObject*) {
  TTabSheet* Page = MyPC.ActivePage();
  if (Page == nullptr)
    return;
  const int Index = Page->TabIndex();
  if (Gtk::Widget* Browser = Page->Controls(1))
    FreeControl(*Browser);
  if (Gtk::Widget* Address = Page->Controls(0))
    FreeControl(*Address);
  FreeControl(*Page);
  if (Index != 0)
    MyPC.SetActivePageIndex(Index - 1);
}

void TForm1::ApplicationEvents1Message(TMsg& Msg, bool& Handled) {
  if (!Handled && AddressLineShortcut(Msg)) {
    Handled = true;
    return;
  }
  try {
    if (Msg.message != WM_CLOSE)
      return;
    TUIWebBrowser* Browser = TUIWebBrowser::FromWidget(Msg.hwnd);
    if (Browser == nullptr)
      return;
    TTabSheet* Page = PageOf(*Browser);
    Msg.message = WM_NULL;
    FreeControl(*Browser);
    if (Page != nullptr)
      FreeControl(*Page);
  } catch (...) {
    // A failing close leaves the tab as it is; the message goes on as it stands.
  }
}

void TForm1::MyPCMouseDown(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
  if (Button == mbRight && MyPC.PointOnTab(X, Y))
    MyPC.SetActivePageIndex(MyPC.IndexOfTabAt(X, Y));
}

} // namespace Quorvel
