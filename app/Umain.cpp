/*
 * Builds the main window and takes it down again. The constructor makes the actions first, then
 * the menus and tool bars that show them, then the two side panes, and packs everything into one
 * layout; FormCreate then folds the panes, loads the favourites and opens the start pages. Actions
 * are the link between the visible controls and the handlers, so a menu item and a tool button for
 * one command share the same object. At the end FreeBrowsers releases the browsers and the
 * favourites' addresses, either when the window hides during an analysis or from the destructor.
 */
#include "app/Umain.h"

#include "app/Icons.h"

#include <gtkmm/cssprovider.h>

#include <algorithm>

namespace Quorvel {

namespace {

// The # selectors match the names given by set_name in the Create methods; a name changed in one
// place only loses its style without any error. The zero minimum sizes let the progress bar be as
// small as its size request asks, where a theme could force it larger.
constexpr char WindowStyle[] = R"css(
* { font-family: "ＭＳ Ｐゴシック", IPAPGothic, sans-serif; font-size: 9pt; }
#CuteControlBar1 toolbar { padding: 0; border: none; background: none; }
#CuteControlBar1 toolbar button { padding: 2px; min-width: 16px; min-height: 16px; }
#StatusBar1 { border-top: 1px solid alpha(black, 0.15); }
#PBar, #PBar trough, #PBar progress { min-width: 0; min-height: 0; }
#PBar trough { border-radius: 0; }
)css";

// The static local runs its initializer once, so a further window adds no second provider to the
// screen. GTK must be initialized by then, as the default screen is needed.
void InstallWindowStyle() {
  static const Glib::RefPtr<Gtk::CssProvider> Style = [] {
    auto Provider = Gtk::CssProvider::create();
    Provider->load_from_data(WindowStyle);
    Gtk::StyleContext::add_provider_for_screen(Gdk::Screen::get_default(), Provider,
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    return Provider;
  }();
}

// Gives handlers of different members one plain function type, so that their addresses fit in the
// constant action table before a form exists.
template <auto Member> TNotifyEvent Handler(TForm1* Form) {
  return TNotifyEvent::Of<Member>(Form);
}

} // namespace

// The order matters: CreateMenus and CreateToolBars dereference the action pointers set by
// CreateActions, and CreateLayout packs panes that are already filled. FormCreate comes last
// because it resizes those panes and adds tabs.
TForm1::TForm1(TEngineFactory EngineFactory, std::vector<std::string> StartArguments)
    : FEngineFactory(std::move(EngineFactory)), FAccel(Gtk::AccelGroup::create()),
      FStartArguments(std::move(StartArguments)) {
  InstallWindowStyle();
  set_name("Form1");
  set_title("Quorvel");
  set_default_size(648, 480);
  add_accel_group(FAccel);
  FillCommandImages(ImageList1);
  FillFavoriteImages(ImageList2);
  ApplicationEvents1.OnMessage =
      TApplication::TMessageEvent::Of<&TForm1::ApplicationEvents1Message>(this);
  CreateActions();
  CreateMenus();
  CreateToolBars();
  CreateLeftPane();
  CreateRightPane();
  CreateLayout();
  Application().Guard([this] { FormCreate(this); });
}

// The body runs before the members are destroyed, so the browsers are freed while the tabs and the
// other members they report to still exist.
TForm1::~TForm1() {
  Application().Guard([this] { FormDestroy(this); });
}

void TForm1::CreateActions() {
  // One row describes one command. Field says which pointer of the form receives the action,
  // ImageIndex is a position in FillCommandImages or -1 for no picture, and ShortCut is 0 where
  // the command has none.
  struct TActionRow {
    TAction* TForm1::*Field;
    const char* Name;
    const char* Caption;
    int ImageIndex;
    std::uint16_t ShortCut;
    const char* Category;
    const char* Hint;
    TNotifyEvent (*Handler)(TForm1*);
  };
  // Static storage is required here: a constexpr table can hold the address of these arrays only
  // if it is fixed.
  static constexpr char File[] = "ファイル(&F)";
  static constexpr char Operation[] = "操作(&O)";
  static constexpr TActionRow Rows[] = {
      {&TForm1::A_EXIT, "A_EXIT", "終了(&X)", -1, ShortCut({ssCtrl}, 'X'), File,
       "終了|アプリケーションを終了します", &Handler<&TForm1::A_EXITExecute>},
      {&TForm1::A_Quit, "A_Quit", "このタブを閉じる(&Q)", 10, ShortCut({ssCtrl}, 'Q'), File,
       "タブを閉じる|アクティブなタブを閉じる", &Handler<&TForm1::A_QuitExecute>},
      {&TForm1::A_AddNew, "A_AddNew", "新しいウィンドウ(&A)", 0, ShortCut({ssCtrl}, 'A'), File,
       "タブ追加|新しいタブブラウザを追加", &Handler<&TForm1::A_AddNewExecute>},
      {&TForm1::A_Back, "A_Back", "戻る(&B)", 5, 0, Operation, "戻る|戻る",
       &Handler<&TForm1::A_BackExecute>},
      {&TForm1::A_Go, "A_Go", "進む(&G)", 4, 0, Operation, "進む|進む",
       &Handler<&TForm1::A_GoExecute>},
      {&TForm1::A_Stop, "A_Stop", "中止(&S)", 6, 0, Operation, "中止|中止",
       &Handler<&TForm1::A_StopExecute>},
      {&TForm1::A_Refresh, "A_Refresh", "更新(&R)", 7, 0, Operation, "更新|更新",
       &Handler<&TForm1::A_RefreshExecute>},
      {&TForm1::A_ADDF, "A_ADDF", "お気に入りに追加(&F)", -1, 0, Operation, "",
       &Handler<&TForm1::A_ADDFExecute>},
      {&TForm1::A_Save, "A_Save", "名前をつけて保存(&S)", 1, 0, File,
       "名前をつけて保存|名前をつけて保存", &Handler<&TForm1::A_SaveExecute>},
      {&TForm1::A_Print, "A_Print", "印刷(&P)", 3, 0, File, "印刷|印刷する",
       &Handler<&TForm1::A_PrintExecute>},
      {&TForm1::A_USetting, "A_USetting", "ページ設定(&U)", -1, 0, File, "印刷設定|印刷設定",
       &Handler<&TForm1::A_USettingExecute>},
      {&TForm1::A_PreView, "A_PreView", "印刷プレビュー(&V)", 2, 0, File,
       "プレビュー|印刷プレビュー", &Handler<&TForm1::A_PreViewExecute>},
      {&TForm1::A_Analyze, "A_Analyze", "分析(&L)", 8, 0, Operation, "分析|分析",
       &Handler<&TForm1::A_AnalyzeExecute>},
      {&TForm1::A_Favorite, "A_Favorite", "お気に入り(&F)", 9, 0, Operation,
       "お気に入り|お気に入り", &Handler<&TForm1::A_FavoriteExecute>},
      {&TForm1::A_AddFavorite, "A_AddFavorite", "お気に入りに追加(&A)", -1, 0, Operation, "",
       &Handler<&TForm1::A_AddFavoriteExecute>},
      {&TForm1::A_Serch, "A_Serch", "検索(&C)", -1, 0, Operation, "",
       &Handler<&TForm1::A_SerchExecute>},
  };
  // The form keeps the address of the action that Add returns, so ActionList1 must hold its
  // actions in place. The A_Quit row, for example, sets A_Quit to an action with picture 10,
  // Ctrl+Q and A_QuitExecute as its handler.
  for (const TActionRow& Row : Rows)
    this->*Row.Field = &ActionList1.Add(Row.Name, Row.Caption, Row.ImageIndex, Row.ShortCut,
                                        Row.Category, Row.Hint, Row.Handler(this));
}

void TForm1::CreateMenus() {
  // Analyze receives the menu item made for A_Analyze and is left alone when the list has no such
  // action. Only the second menu below contains it, so L1 is set there, although both calls pass
  // it.
  auto AddMenu = [this](const std::string& Caption, std::initializer_list<TAction*> Actions,
                        Gtk::MenuItem** Analyze) {
    auto* Top = Gtk::make_managed<Gtk::MenuItem>(MnemonicOf(Caption), true);
    auto* Menu = Gtk::make_managed<Gtk::Menu>();
    Menu->set_accel_group(FAccel);
    for (TAction* Action : Actions) {
      Gtk::MenuItem* Item = NewMenuItem(*Action, &ImageList1, FAccel);
      Menu->append(*Item);
      if (Action == A_Analyze)
        *Analyze = Item;
    }
    Top->set_submenu(*Menu);
    MainMenu1.append(*Top);
    return Top;
  };
  File1 = AddMenu("ファイル(&F)",
                  {A_AddNew, A_Quit, A_Save, A_Print, A_PreView, A_USetting, A_EXIT}, &L1);
  O1 = AddMenu("操作(&O)", {A_Back, A_Go, A_Stop, A_Refresh, A_Analyze, A_Favorite}, &L1);
  // The same action gets a second item for the tabs' context menu. It is given no accelerator
  // group, since the item in the File menu already carries the shortcut.
  Close1 = NewMenuItem(*A_Quit, &ImageList1, {});
  PopupMenu1.append(*Close1);
  PopupMenu1.show_all();
  PopupMenu1.attach_to_widget(MyPC);
}

void TForm1::CreateToolBars() {
  auto Setup = [](Gtk::Toolbar& Bar) {
    Bar.set_toolbar_style(Gtk::TOOLBAR_ICONS);
    // Without the overflow arrow a tool bar asks for enough width to show all its buttons instead
    // of hiding some.
    Bar.set_show_arrow(false);
    Bar.set_icon_size(Gtk::ICON_SIZE_SMALL_TOOLBAR);
  };
  auto Button = [this](Gtk::Toolbar& Bar, TAction* Action) {
    Gtk::ToolButton* B = NewToolButton(*Action, &ImageList1);
    Bar.append(*B);
    return B;
  };
  for (Gtk::Toolbar* Bar : {&ToolBar3, &ToolBar2, &ToolBar1})
    Setup(*Bar);
  ToolButton13 = Button(ToolBar3, A_PreView);
  ToolButton14 = Button(ToolBar3, A_Print);
  ToolButton9 = Button(ToolBar2, A_Back);
  ToolButton10 = Button(ToolBar2, A_Go);
  ToolButton11 = Button(ToolBar2, A_Stop);
  ToolButton12 = Button(ToolBar2, A_Refresh);
  ToolButton3 = Gtk::make_managed<Gtk::SeparatorToolItem>();
  ToolButton3->set_size_request(8, -1);
  ToolBar2.append(*ToolButton3);
  ToolButton2 = Button(ToolBar2, A_Favorite);
  ToolButton1 = Button(ToolBar2, A_Analyze);
  ToolButton5 = Button(ToolBar1, A_AddNew);
  ToolButton6 = Button(ToolBar1, A_Quit);

  CuteControlBar1.set_name("CuteControlBar1");
  CuteControlBar1.get_accessible()->set_name("ツールバー");
  CuteControlBar1.SetHeight(34);
  CuteControlBar1.SetAutoSize(true);
  CuteControlBar1.SetBandType(cbtNetscape);
  CuteControlBar1.SetCanFold(false);
  CuteControlBar1.AddBand(ToolBar3, 11);
  CuteControlBar1.AddBand(ToolBar2, 70);
  CuteControlBar1.AddBand(ToolBar1, 230);
}

// The packing order is the order from top to bottom. Memo1 alone expands, so it takes the height
// that the tree above the splitter leaves over.
void TForm1::CreateLeftPane() {
  Panel3.SetHeight(17);
  Panel3.SetCaption("タグ構造");
  TreeView1.set_size_request(-1, 97);
  TreeView1.OnChange = TTreeView::TTVChangedEvent::Of<&TForm1::TreeView1Change>(this);
  TreeView1.SetIndent(19);
  TreeView1.View().get_accessible()->set_name("タグ構造");
  CuteSplitter1.get_accessible()->set_name("タグ構造と分析の仕切り");
  CuteSplitter1.SetAlign(alTop);
  CuteSplitter1.SetHeight(7);
  CuteSplitter1.SetCursor(crVSplit);
  CuteSplitter1.SetBandType(cbtNormal);
  CuteSplitter1.Loaded();
  Panel4.SetHeight(16);
  Panel4.SetCaption("分析");
  Memo1.SetScrollBars(ssBoth);
  Memo1.SetWordWrap(false);
  Memo1.OnDblClick = Handler<&TForm1::Memo1DblClick>(this);
  Gtk::Box& Client = ScrollBox1.Client();
  Client.pack_start(Panel3, false, false);
  Client.pack_start(TreeView1, false, false);
  Client.pack_start(CuteSplitter1, false, false);
  Client.pack_start(Panel4, false, false);
  Client.pack_start(Memo1, true, true);
  Panel3.Label(TreeView1.View());
  Panel4.Label(Memo1.View());
  // PBar waits at its design place until FormCreate moves it into the status bar.
  PBar.set_name("PBar");
  PBar.set_size_request(100, 17);
  PBar.set_halign(Gtk::ALIGN_START);
  PBar.set_valign(Gtk::ALIGN_START);
  PBar.set_margin_start(72);
  PBar.set_margin_top(320);
  ScrollBox1.Surface().add_overlay(PBar);
  // This width holds only until FormCreate folds the pane to one pixel; A_AnalyzeExecute opens it
  // to 400 once it has results.
  ScrollBox1.SetWidth(257);
  CSplitter.get_accessible()->set_name("左ペインの仕切り");
  CSplitter.SetAlign(alLeft);
  CSplitter.SetWidth(8);
  CSplitter.MinSize = 1;
  CSplitter.ResizeStyle = rsLine;
  CSplitter.SetBandType(cbtNormal);
  CSplitter.SetBandWidth(200);
  CSplitter.Loaded();
}

// Mirrors the left pane: a caption over a tree that fills the rest, with the splitter kept apart
// for CreateLayout to place. The tree's state pictures come from ImageList2, in the order in which
// FillFavoriteImages adds them.
void TForm1::CreateRightPane() {
  Panel2.SetHeight(24);
  Panel2.SetCaption("お気に入り");
  TreeView2.set_tooltip_text("ダブルクリックでリンクにジャンプ");
  TreeView2.View().get_accessible()->set_name("お気に入り");
  TreeView2.SetAutoExpand(true);
  TreeView2.SetHotTrack(true);
  TreeView2.SetReadOnly(true);
  TreeView2.SetIndent(19);
  TreeView2.SetStateImages(&ImageList2);
  TreeView2.OnCollapsed = TTVExpandedEvent::Of<&TForm1::TreeView2Collapsed>(this);
  TreeView2.OnDblClick = Handler<&TForm1::TreeView2DblClick>(this);
  TreeView2.OnExpanded = TTVExpandedEvent::Of<&TForm1::TreeView2Expanded>(this);
  Panel1.Client().pack_start(Panel2, false, false);
  Panel1.Client().pack_start(TreeView2, true, true);
  Panel2.Label(TreeView2.View());
  Panel1.SetWidth(185);
  CuteSplitter2.get_accessible()->set_name("お気に入りペインの仕切り");
  CuteSplitter2.SetAlign(alRight);
  CuteSplitter2.SetWidth(8);
  CuteSplitter2.MinSize = 1;
  CuteSplitter2.SetBandType(cbtNormal);
  CuteSplitter2.SetBandWidth(200);
  CuteSplitter2.Loaded();
}

// From left to right, each splitter stands beside the pane it resizes, and MyPC alone expands, so
// the tabs gain what a folded pane gives up. show_all covers the contents of the window, not the
// window itself.
void TForm1::CreateLayout() {
  MyPC.SetMultiLine(true);
  MyPC.PopupMenu = &PopupMenu1;
  MyPC.OnMouseDown = TMouseEvent::Of<&TForm1::MyPCMouseDown>(this);
  StatusBar1.set_name("StatusBar1");
  StatusBar1.set_size_request(-1, 19);
  StatusBar1.OnResize = Handler<&TForm1::StatusBar1Resize>(this);
  FMiddle.pack_start(ScrollBox1, false, false);
  FMiddle.pack_start(CSplitter, false, false);
  FMiddle.pack_start(MyPC, true, true);
  FMiddle.pack_start(CuteSplitter2, false, false);
  FMiddle.pack_start(Panel1, false, false);
  FRoot.pack_start(MainMenu1, false, false);
  FRoot.pack_start(CuteControlBar1, false, false);
  FRoot.pack_start(FMiddle, true, true);
  FRoot.pack_start(StatusBar1, false, false);
  add(FRoot);
  FRoot.show_all();
}

// FavoriteUrls must exist before LoadFavorites, which dereferences it. An exception from one step
// skips the later ones, because the constructor guards the whole call.
void TForm1::FormCreate(TObject*) {
  FavoriteUrls = std::make_unique<THashedStringList>();
  // One pixel counts as folded: TabStops leaves out controls in a pane this narrow, so Tab does
  // not enter it.
  ScrollBox1.SetWidth(1);
  Panel1.SetWidth(1);
  LoadFavorites();
  OpenStartPages();
  MovePBarToStatusBar();
}

// The margins held the bar at its first place and would be added to the new position if they
// stayed. Should the status bar have no size yet, the bar starts at 50 and StatusBar1Resize
// corrects it later.
void TForm1::MovePBarToStatusBar() {
  PBar.set_margin_start(0);
  PBar.set_margin_top(0);
  StatusBar1.Place(PBar, ProgressBarLeft(StatusBar1.get_allocated_width()), 2);
  PBar.set_size_request(100, 17);
}

void TForm1::FormDestroy(TObject*) {
  FreeBrowsers();
}

// Can run twice, from on_hide and again from the destructor: pages without a browser are skipped,
// and resetting an empty pointer does nothing. Favourites must not be opened afterwards, since
// TreeView2DblClick dereferences FavoriteUrls.
void TForm1::FreeBrowsers() {
  for (int I = MyPC.PageCount() - 1; I >= 0; --I)
    if (TUIWebBrowser* Browser = BrowserOf(*MyPC.Pages(I)))
      FreeControl(*Browser);
  FavoriteUrls.reset();
}

// Closing the window ends the program; an analysis that still waits for its page must not
// hold the end back, nor report anything after the window is gone.
void TForm1::on_hide() {
  Gtk::Window::on_hide();
  // With no analysis waiting, the browsers stay until the destructor frees them.
  if (FAnalysesWaiting > 0)
    FreeBrowsers();
}

// Keeps the 100 pixel bar 18 pixels from the right edge: a width of 648 gives 530, so the bar ends
// at 630. Below a width of 168 it stops at 50 and no longer moves left.
int TForm1::ProgressBarLeft(int StatusBarWidth) {
  return std::max(StatusBarWidth - 118, 50);
}

void TForm1::StatusBar1Resize(TObject*) {
  StatusBar1.SetChildLeft(PBar, ProgressBarLeft(StatusBar1.get_allocated_width()));
}

} // namespace Quorvel
