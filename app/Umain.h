#pragma once

#include "analysis/TagTree.h"
#include "browser/UIWebBrowser.h"
#include "controls/CuteCtrlbar.h"
#include "controls/CuteSplt.h"
#include "platform/ActionList.h"
#include "platform/ApplicationEvents.h"
#include "platform/HashedStringList.h"
#include "platform/ImageList.h"
#include "platform/Memo.h"
#include "platform/PageControl.h"
#include "platform/Panel.h"
#include "platform/StatusBar.h"
#include "platform/TreeView.h"

#include <gtkmm/accelgroup.h>
#include <gtkmm/box.h>
#include <gtkmm/menu.h>
#include <gtkmm/menubar.h>
#include <gtkmm/separatortoolitem.h>
#include <gtkmm/toolbar.h>
#include <gtkmm/window.h>

#include <memory>
#include <string>
#include <vector>

namespace Quorvel {

// The main window. It keeps no list of tabs: the pages of MyPC are the tabs, each with
// its address line as control 0 and its browser as control 1.
class TForm1 : public Gtk::Window, public TObject {
public:
  // Builds every component with its settings, then runs FormCreate; an error there is
  // reported and the window keeps what was done. StartArguments are the program's arguments,
  // the addresses and files to open in tabs of their own (none: the home page).
  explicit TForm1(TEngineFactory EngineFactory, std::vector<std::string> StartArguments = {});
  // Runs FormDestroy, then frees the components.
  ~TForm1() override;
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  // Start-up and layout.
  void FormCreate(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void StatusBar1Resize(TObject* Sender);
  // The left edge of PBar in a status bar of the given width.
  static int ProgressBarLeft(int StatusBarWidth);

  // Tabs.
  TUIWebBrowser* AddBrowserTab();
  void MemoKPress(TObject* Sender, char& Key);
  void MEnter(TObject* Sender);
  void MDblClick(TObject* Sender);
  void WBNewWindow(TObject* Sender, DispatchPtr& ppDisp, bool& Cancel);
  void WBBeforeNavigate(TObject* Sender, const DispatchPtr& pDisp, Variant& URL, Variant& Flags,
                        Variant& TargetFrameName, Variant& PostData, Variant& Headers,
                        bool& Cancel);
  void WBNavigateComplete(TObject* Sender, const DispatchPtr& pDisp, Variant& URL);
  void BSTitleChange(TObject* Sender, const std::u16string& Text);
  void BrowserStatusTextChange(TObject* Sender, const std::u16string& Text);
  void BrowserProgressChange(TObject* Sender, std::int32_t Progress, std::int32_t ProgressMax);
  void A_QuitExecute(TObject* Sender);
  void ApplicationEvents1Message(TMsg& Msg, bool& Handled);
  void MyPCMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

  // From the analysis to the page: the tree's element outlined, the report's links opened.
  void TreeView1Change(TObject* Sender, int Node);
  void Memo1DblClick(TObject* Sender);
  // The favourites tree.
  std::string GetFavoritesFolder();
  void LoadFavoritesFolder(const std::string& Path, std::int32_t ParentIndex);
  void LoadFavorites();
  void TreeView2Expanded(TObject* Sender, TTreeNode* Node);
  void TreeView2Collapsed(TObject* Sender, TTreeNode* Node);
  void TreeView2DblClick(TObject* Sender);

  // Commands.
  void A_AnalyzeExecute(TObject* Sender);
  void A_EXITExecute(TObject* Sender);
  void A_AddNewExecute(TObject* Sender);
  void A_BackExecute(TObject* Sender);
  void A_GoExecute(TObject* Sender);
  void A_StopExecute(TObject* Sender);
  void A_RefreshExecute(TObject* Sender);
  void A_ADDFExecute(TObject* Sender);
  void A_SaveExecute(TObject* Sender);
  void A_PrintExecute(TObject* Sender);
  void A_USettingExecute(TObject* Sender);
  void A_PreViewExecute(TObject* Sender);
  void A_FavoriteExecute(TObject* Sender);
  void A_AddFavoriteExecute(TObject* Sender);
  void A_SerchExecute(TObject* Sender);

  // A tab page's parts; null when the page lacks them.
  static TMemo* AddressLineOf(const TTabSheet& Page);
  static TUIWebBrowser* BrowserOf(const TTabSheet& Page);
  // The browser of the active page, or null without a page.
  TUIWebBrowser* ActiveBrowser() const;

private:
  // Declared before the controls: containers outlive what they hold, the actions outlive
  // the menu items and buttons bound to them.
  TEngineFactory FEngineFactory;
  Glib::RefPtr<Gtk::AccelGroup> FAccel;
  std::vector<std::string> FStartArguments;
  // Where the nodes of TreeView1 stood in the analysed page; the browser that shows an outline
  // (it may be closed since: only compared, never used unless still a tab's); the latest
  // outline request.
  TTagPlaces FTagPlaces;
  TUIWebBrowser* FOutlined = nullptr;
  unsigned FOutlineRequest = 0;

public:
  // Components without a window.
  TImageList ImageList1{16, 16};
  TImageList ImageList2{16, 16};
  TActionList ActionList1{&ImageList1};
  TAction* A_EXIT = nullptr;
  TAction* A_Quit = nullptr;
  TAction* A_AddNew = nullptr;
  TAction* A_Back = nullptr;
  TAction* A_Go = nullptr;
  TAction* A_Stop = nullptr;
  TAction* A_Refresh = nullptr;
  TAction* A_ADDF = nullptr;
  TAction* A_Save = nullptr;
  TAction* A_Print = nullptr;
  TAction* A_USetting = nullptr;
  TAction* A_PreView = nullptr;
  TAction* A_Analyze = nullptr;
  TAction* A_Favorite = nullptr;
  TAction* A_AddFavorite = nullptr;
  TAction* A_Serch = nullptr;
  TApplicationEvents ApplicationEvents1;
  Gtk::Menu PopupMenu1;
  Gtk::MenuItem* Close1 = nullptr;

private:
  Gtk::Box FRoot{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box FMiddle{Gtk::ORIENTATION_HORIZONTAL};

public:
  // Controls, each after the control that holds it.
  Gtk::MenuBar MainMenu1;
  Gtk::MenuItem* File1 = nullptr;
  Gtk::MenuItem* O1 = nullptr;
  Gtk::MenuItem* L1 = nullptr;
  TCuteControlBar CuteControlBar1;
  TStatusBar StatusBar1;
  TScrollBox ScrollBox1;
  TCuteSplitter CSplitter;
  TPanel Panel1;
  TCuteSplitter CuteSplitter2;
  TPageControl MyPC;

  Gtk::Toolbar ToolBar3, ToolBar2, ToolBar1;
  Gtk::ToolButton* ToolButton1 = nullptr;
  Gtk::ToolButton* ToolButton2 = nullptr;
  Gtk::SeparatorToolItem* ToolButton3 = nullptr;
  Gtk::ToolButton* ToolButton5 = nullptr;
  Gtk::ToolButton* ToolButton6 = nullptr;
  Gtk::ToolButton* ToolButton9 = nullptr;
  Gtk::ToolButton* ToolButton10 = nullptr;
  Gtk::ToolButton* ToolButton11 = nullptr;
  Gtk::ToolButton* ToolButton12 = nullptr;
  Gtk::ToolButton* ToolButton13 = nullptr;
  Gtk::ToolButton* ToolButton14 = nullptr;

  TPanel Panel3;
  TTreeView TreeView1;
  TCuteSplitter CuteSplitter1;
  TPanel Panel4;
  TMemo Memo1;
  TProgressBar PBar;

  TPanel Panel2;
  TTreeView TreeView2;

  // One line per favourites link node: its absolute index in TreeView2, "=", its address.
  // Made by FormCreate, freed by FormDestroy.
  std::unique_ptr<THashedStringList> FavoriteUrls;

protected:
  bool on_focus(Gtk::DirectionType Direction) override;

private:
  void CreateActions();
  void CreateMenus();
  void CreateToolBars();
  void CreateLeftPane();
  void CreateRightPane();
  void CreateLayout();
  void OpenStartPages();
  bool IsOpenBrowser(const TUIWebBrowser* Browser) const;
  // Removes the outline from the browser that shows one, unless it is Except.
  void RemoveOutline(const TUIWebBrowser* Except);
  void MovePBarToStatusBar();
  void FreeBrowsers();
  void ShowAddress(TObject* Sender, const DispatchPtr& pDisp, const Variant& URL);
  void on_hide() override;
  DispatchPtr ReadAnalysisDocument(TUIWebBrowser& Browser);
  unsigned FAnalysisSerial = 0;
  int FAnalysesWaiting = 0;
  // The controls that Tab and Shift+Tab stop at, in their order.
  std::vector<Gtk::Widget*> TabStops();
  // Ctrl+L and F6, from any control: the caret into the active tab's address line, its
  // text selected. True when the key was one of them.
  bool AddressLineShortcut(const TMsg& Msg);
  // Runs a page command on the active browser: nothing without a tab or, with BusyTest,
  // while the page loads; errors of the operation itself are dropped.
  template <typename F> void PageCommand(bool BusyTest, F&& Operation);
  void ExecCommand(OLECMDID Command, OLECMDEXECOPT Option);
};

} // namespace Quorvel
