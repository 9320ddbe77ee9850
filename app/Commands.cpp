/*
 * Carries the user's commands to the browser of the active tab. Page handlers hand a small
 * operation to PageCommand, which finds the browser and runs it; saving, printing and searching
 * take one step more through ExecCommand. Quitting, adding a tab and opening the favourites pane
 * need no current page and bypass both.
 */
#include "app/Umain.h"

namespace Quorvel {

// With BusyTest the command is dropped, not queued, while the page is busy; without it, as for
// Stop, it runs even then. Without an active browser nothing happens.
template <typename F> void TForm1::PageCommand(bool BusyTest, F&& Operation) {
  TUIWebBrowser* Browser = ActiveBrowser();
  if (Browser == nullptr)
    return;
  if (BusyTest && Browser->Busy())
    return;
  try {
    Operation(*Browser);
  } catch (const std::exception&) {
    // Page commands ignore what the engine refuses.
  }
}

void TForm1::ExecCommand(OLECMDID Command, OLECMDEXECOPT Option) {
  PageCommand(true, [&](TUIWebBrowser& Browser) {
    Variant Empty;
    Browser.ExecWB(Command, Option, Empty, Empty);
  });
}

void TForm1::A_EXITExecute(TObject*) {
  close();
}

// An exception here reaches the caller, unlike one raised under PageCommand.
void TForm1::A_AddNewExecute(TObject*) {
  TUIWebBrowser* Browser = AddBrowserTab();
  Browser->GoHome();
  MyPC.SetActivePage(dynamic_cast<TTabSheet*>(Browser->get_parent()));
}

void TForm1::A_BackExecute(TObject*) {
  PageCommand(false, [](TUIWebBrowser& Browser) { Browser.GoBack(); });
}

void TForm1::A_GoExecute(TObject*) {
  PageCommand(false, [](TUIWebBrowser& Browser) { Browser.GoForward(); });
}

void TForm1::A_StopExecute(TObject*) {
  PageCommand(false, [](TUIWebBrowser& Browser) { Browser.Stop(); });
}

void TForm1::A_RefreshExecute(TObject*) {
  PageCommand(false, [](TUIWebBrowser& Browser) {
    Variant Level(REFRESH_COMPLETELY);
    Browser.Refresh2(Level);
  });
}

void TForm1::A_ADDFExecute(TObject*) {
  PageCommand(false, [](TUIWebBrowser& Browser) { Browser.AddCurrentPageToFavorites(); });
}

void TForm1::A_AddFavoriteExecute(TObject*) {
  PageCommand(true, [](TUIWebBrowser& Browser) { Browser.AddCurrentPageToFavorites(); });
}

void TForm1::A_SaveExecute(TObject*) {
  ExecCommand(OLECMDID_SAVEAS, OLECMDEXECOPT_PROMPTUSER);
}

void TForm1::A_PrintExecute(TObject*) {
  ExecCommand(OLECMDID_PRINT, OLECMDEXECOPT_DODEFAULT);
}

void TForm1::A_PreViewExecute(TObject*) {
  ExecCommand(OLECMDID_PRINTPREVIEW, OLECMDEXECOPT_DODEFAULT);
}

void TForm1::A_USettingExecute(TObject*) {
  ExecCommand(OLECMDID_PAGESETUP, OLECMDEXECOPT_DODEFAULT);
}

void TForm1::A_SerchExecute(TObject*) {
  ExecCommand(OLECMDID_SHOWFIND, OLECMDEXECOPT_PROMPTUSER);
}

// FormCreate folds this pane to one pixel; this unfolds it. It does not toggle: a second run
// leaves 200.
void TForm1::A_FavoriteExecute(TObject*) {
  Panel1.SetWidth(200);
}

} // namespace Quorvel
