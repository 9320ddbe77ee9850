/*
 * Shows a PDF one page at a time in a window that owns the file. The tool bar and the keys lead to
 * ShowPage and SetZoom, which change FCurrent, FFit and FScale and then call Update; that
 * refreshes the labels and buttons, sizes the page area through Resized and queues a Draw. Scale
 * works out the pixels per point from the current state, for sizing and drawing alike. Hiding the
 * window releases the document and deletes the file, so a hidden preview cannot be shown again
 * with its pages.
 */
#include "engine/dialogs/PrintPreview.h"

#include "engine/dialogs/DialogWindows.h"
#include "platform/OleError.h"

#include <poppler.h>

#include <algorithm>
#include <cstdio>

namespace Quorvel {

namespace {

// Pixels left free on each side of the page. Scale, Resized and Draw must use the same value, or a
// fitted page would not fit.
constexpr double Margin = 16;
// 100 % shows a page at its printed size on a screen of 96 dots per inch.
constexpr double PixelsPerPoint = 96.0 / 72.0;

// Id is "page" or "width", which the zoom handler in BuildToolBar compares by name, or else a
// number that std::stod can read as the zoom factor.
struct TZoomChoice {
  const char* Id;
  const char* Text;
};
constexpr TZoomChoice ZoomChoices[] = {
    {"page", "ページ全体"}, {"width", "ページ幅"}, {"0.5", "50%"}, {"0.75", "75%"},
    {"1", "100%"},          {"1.5", "150%"},       {"2", "200%"},
};

// Runs in the constructor's initializer list, where a throw means that the destructor is not
// called; that is why a failure deletes the file here. When there is no error text, as when the
// path gives no URI, the path itself is the reason.
PopplerDocument* OpenPdf(const std::string& Path) {
  gchar* Uri = g_filename_to_uri(Path.c_str(), nullptr, nullptr);
  GError* Error = nullptr;
  PopplerDocument* Document =
      Uri != nullptr ? poppler_document_new_from_file(Uri, nullptr, &Error) : nullptr;
  g_free(Uri);
  if (Document != nullptr)
    return Document;
  const std::string Reason = Error != nullptr ? Error->message : Path;
  g_clear_error(&Error);
  std::remove(Path.c_str());
  throw EOleError(E_FAIL, "印刷プレビューを作成できません: " + Reason);
}

} // namespace

// The initializers rely on the order of the members in the class: FPath is filled before OpenPdf
// reads it, and FDocument before its pages are counted. OpenPdf gets FPath because PdfPath has
// been moved from.
TPrintPreview::TPrintPreview(Gtk::Window* Parent, std::string PdfPath,
                             std::function<void(Gtk::Window&)> Print)
    : FPath(std::move(PdfPath)), FPrint(std::move(Print)), FDocument(OpenPdf(FPath)),
      FPageCount(poppler_document_get_n_pages(FDocument)) {
  set_title("印刷プレビュー");
  set_name("PrintPreview");
  SetAccessible(*this, "印刷プレビュー", ATK_ROLE_DIALOG);
  set_type_hint(Gdk::WINDOW_TYPE_HINT_DIALOG);
  if (Parent != nullptr) {
    set_transient_for(*Parent);
    set_modal(true);
    gtk_window_set_destroy_with_parent(gobj(), TRUE);
    const int Height = std::max(Parent->get_allocated_height(), 600);
    // As large as the parent but at least 640 by 600: a parent of 500 by 900 gives 640 by 900.
    set_default_size(std::max(Parent->get_allocated_width(), 640), Height);
  } else {
    set_default_size(800, 700);
  }
  BuildToolBar();
  FPage.signal_draw().connect(sigc::mem_fun(*this, &TPrintPreview::Draw));
  FScroller.add(FPage);
  FScroller.signal_size_allocate().connect([this](Gtk::Allocation&) { Resized(); });
  FRoot.pack_start(FBar, false, false);
  FRoot.pack_start(FScroller, true, true);
  add(FRoot);
  FRoot.show_all();
  signal_delete_event().connect([this](GdkEventAny*) {
    hide();
    // True keeps GTK from destroying the window; hiding it lets the owner release it from the hide
    // signal.
    return true;
  });
  Update();
}

TPrintPreview::~TPrintPreview() {
  RemoveFile();
}

void TPrintPreview::BuildToolBar() {
  SetAccessible(FBar, "プレビューの操作", ATK_ROLE_TOOL_BAR);
  FBar.set_border_width(2);
  MakeIconButton(FFirst, "go-first-symbolic", "最初のページ");
  MakeIconButton(FPrevious, "go-previous-symbolic", "前のページ");
  MakeIconButton(FNext, "go-next-symbolic", "次のページ");
  MakeIconButton(FLast, "go-last-symbolic", "最後のページ");
  FPrintButton.set_tooltip_text("このページ設定で印刷します");
  for (const TZoomChoice& Choice : ZoomChoices)
    FZoom.append(Choice.Id, Choice.Text);
  // Chosen before the changed handler is connected, so SetZoom does not run while the window is
  // still being built.
  FZoom.set_active_id("page");
  FZoom.set_tooltip_text("倍率");
  SetAccessible(FZoom, "倍率");
  FBar.pack_start(FPrintButton, false, false);
  for (Gtk::Widget* W : std::initializer_list<Gtk::Widget*>{&FFirst, &FPrevious, &FPageLabel,
                                                            &FNext, &FLast, &FZoom})
    FBar.pack_start(*W, false, false);
  FBar.pack_end(FCloseButton, false, false);

  FPrintButton.signal_clicked().connect([this] {
    if (FPrint)
      FPrint(*this);
  });
  FFirst.signal_clicked().connect([this] { ShowPage(0); });
  // ShowPage clamps the index, so the paging buttons and keys need no range check of their own.
  FPrevious.signal_clicked().connect([this] { ShowPage(FCurrent - 1); });
  FNext.signal_clicked().connect([this] { ShowPage(FCurrent + 1); });
  FLast.signal_clicked().connect([this] { ShowPage(FPageCount - 1); });
  FCloseButton.signal_clicked().connect([this] { hide(); });
  FZoom.signal_changed().connect([this] {
    const std::string Id = FZoom.get_active_id();
    if (Id == "page")
      SetZoom(TFit::Page);
    else if (Id == "width")
      SetZoom(TFit::Width);
    else if (!Id.empty())
      SetZoom(TFit::None, std::stod(Id));
  });
}

void TPrintPreview::ShowPage(int Index) {
  // Without pages the upper bound below would be -1, less than the lower one, which std::clamp
  // does not allow.
  if (FPageCount == 0)
    return;
  // With 5 pages, index 5 gives 4 and index -1 gives 0.
  FCurrent = std::clamp(Index, 0, FPageCount - 1);
  Update();
  FScroller.get_vadjustment()->set_value(0);
}

void TPrintPreview::SetZoom(TFit Fit, double Scale) {
  FFit = Fit;
  FScale = std::clamp(Scale, 0.1, 8.0);
  Update();
}

void TPrintPreview::PageSize(double& Width, double& Height) const {
  Width = Height = 0;
  if (PopplerPage* Page = poppler_document_get_page(FDocument, FCurrent)) {
    poppler_page_get_size(Page, &Width, &Height);
    g_object_unref(Page);
  }
}

// For a page of 600 by 800 points in a scroller of 800 by 640 pixels, the room is 768 by 608.
// Fitting the page takes the smaller of 1.28 and 0.76, fitting the width takes 1.28, and a fixed
// zoom of 1.5 gives 2 whatever the window's size.
double TPrintPreview::Scale() const {
  double Width = 0, Height = 0;
  PageSize(Width, Height);
  if (Width <= 0 || Height <= 0)
    return 1;
  // The lower limit of 16 keeps the scale above zero while the scroller is tiny or has no real
  // size yet: a width of 1 would give -31.
  const double RoomX = std::max(FScroller.get_allocated_width() - 2 * Margin, 16.0);
  const double RoomY = std::max(FScroller.get_allocated_height() - 2 * Margin, 16.0);
  switch (FFit) {
  case TFit::Page:
    return std::min(RoomX / Width, RoomY / Height);
  case TFit::Width:
    return RoomX / Width;
  case TFit::None:
    break;
  }
  return FScale * PixelsPerPoint;
}

void TPrintPreview::Update() {
  const std::string Where = std::to_string(FPageCount == 0 ? 0 : FCurrent + 1) + " / " +
                            std::to_string(FPageCount) + " ページ";
  FPageLabel.set_text(Where);
  SetAccessible(FPage, Where.c_str(), ATK_ROLE_IMAGE);
  FFirst.set_sensitive(FCurrent > 0);
  FPrevious.set_sensitive(FCurrent > 0);
  FNext.set_sensitive(FCurrent + 1 < FPageCount);
  FLast.set_sensitive(FCurrent + 1 < FPageCount);
  // A fitted direction must not scroll: the whole page turns off both bars, the page width just
  // the horizontal one, and a fixed zoom neither.
  FScroller.set_policy(FFit == TFit::None ? Gtk::POLICY_AUTOMATIC : Gtk::POLICY_NEVER,
                       FFit == TFit::Page ? Gtk::POLICY_NEVER : Gtk::POLICY_AUTOMATIC);
  Resized();
  FPage.queue_draw();
}

// The page area asks for the room the page takes at this zoom; fitted zooms follow the
// window's size.
void TPrintPreview::Resized() {
  double Width = 0, Height = 0;
  PageSize(Width, Height);
  const double S = Scale();
  // -1 makes no request, so a fitted direction takes what the window gives. At scale 2 with a
  // fixed zoom, a page of 600 by 800 points asks for 1232 by 1632.
  const int W = FFit == TFit::None ? static_cast<int>(Width * S + 2 * Margin) : -1;
  const int H = FFit == TFit::Page ? -1 : static_cast<int>(Height * S + 2 * Margin);
  int OldW = 0, OldH = 0;
  FPage.get_size_request(OldW, OldH);
  // A new request causes a new layout, which calls Resized again through the scroller's signal;
  // setting it just on a change lets that come to rest.
  if (OldW != W || OldH != H)
    FPage.set_size_request(W, H);
  FPage.queue_draw();
}

bool TPrintPreview::Draw(const Cairo::RefPtr<Cairo::Context>& Cr) {
  const double AreaW = FPage.get_allocated_width();
  const double AreaH = FPage.get_allocated_height();
  Cr->set_source_rgb(0.45, 0.45, 0.47);
  Cr->paint();
  // The document is null once the window has been hidden; a draw after that leaves the bare
  // background.
  PopplerPage* Page =
      FDocument != nullptr ? poppler_document_get_page(FDocument, FCurrent) : nullptr;
  if (Page == nullptr)
    return true;
  double Width = 0, Height = 0;
  poppler_page_get_size(Page, &Width, &Height);
  const double S = Scale();
  const double PageW = Width * S, PageH = Height * S;
  // Centres the page but never lets it into the margin: a page 456 pixels wide in an area of 800
  // starts at 172.
  const double X = std::max(Margin, (AreaW - PageW) / 2);
  const double Y = FFit == TFit::Page ? std::max(Margin, (AreaH - PageH) / 2) : Margin;
  Cr->set_source_rgba(0, 0, 0, 0.35);
  Cr->rectangle(X + 3, Y + 3, PageW, PageH);
  Cr->fill();
  // Poppler draws the page's content without a paper colour, so the white sheet is painted first.
  Cr->set_source_rgb(1, 1, 1);
  Cr->rectangle(X, Y, PageW, PageH);
  Cr->fill();
  Cr->save();
  Cr->translate(X, Y);
  // Poppler draws in points, so the context is scaled to turn them into pixels; the restore below
  // undoes this and the shift.
  Cr->scale(S, S);
  poppler_page_render(Page, Cr->cobj());
  Cr->restore();
  g_object_unref(Page);
  return true;
}

bool TPrintPreview::on_key_press_event(GdkEventKey* Event) {
  const bool Ctrl = (Event->state & GDK_CONTROL_MASK) != 0;
  switch (Event->keyval) {
  case GDK_KEY_Escape:
    hide();
    return true;
  case GDK_KEY_Page_Down:
  case GDK_KEY_Right:
    ShowPage(FCurrent + 1);
    return true;
  case GDK_KEY_Page_Up:
  case GDK_KEY_Left:
    ShowPage(FCurrent - 1);
    return true;
  case GDK_KEY_Home:
    ShowPage(0);
    return true;
  case GDK_KEY_End:
    ShowPage(FPageCount - 1);
    return true;
  case GDK_KEY_p:
    if (Ctrl && FPrint) {
      FPrint(*this);
      return true;
    }
    // A plain p, or Ctrl+P with no print function, goes on to the base class like other keys.
    break;
  default:
    break;
  }
  return Gtk::Window::on_key_press_event(Event);
}

void TPrintPreview::on_hide() {
  Gtk::Window::on_hide();
  RemoveFile();
}

// Called on hide and again by the destructor; the pointer and the path are cleared so that the
// second call does nothing.
void TPrintPreview::RemoveFile() {
  if (FDocument != nullptr) {
    g_object_unref(FDocument);
    FDocument = nullptr;
    FPageCount = 0;
  }
  if (!FPath.empty()) {
    std::remove(FPath.c_str());
    FPath.clear();
  }
}

} // namespace Quorvel
