#include "app/Umain.h"

#include "analysis/ReportLinks.h"
#include "platform/WideString.h"

namespace Quorvel {

namespace {

constexpr char NotOnPage[] = "この要素は表示中のページにありません";

std::vector<std::string> SplitLines(const std::string& Text) {
  std::vector<std::string> Lines;
  std::size_t Start = 0;
  while (Start <= Text.size()) {
    const std::size_t End = std::min(Text.find('\n', Start), Text.size());
    Lines.push_back(Text.substr(Start, End - Start));
    Start = End + 1;
  }
  return Lines;
}

} // namespace

bool TForm1::IsOpenBrowser(const TUIWebBrowser* Browser) const {
  for (int I = 0; I < MyPC.PageCount(); ++I)
    if (BrowserOf(*MyPC.Pages(I)) == Browser)
      return true;
  return false;
}

void TForm1::RemoveOutline(const TUIWebBrowser* Except) {
  if (FOutlined != nullptr && FOutlined != Except && IsOpenBrowser(FOutlined))
    FOutlined->ShowElement(nullptr, {}, {});
  FOutlined = nullptr;
  ++FOutlineRequest;
}

// Outlines the node's element in the active tab. The answer comes later; only the answer to the
// latest selection speaks, so that walking the tree quickly never shows an earlier one.
void TForm1::TreeView1Change(TObject*, int Node) {
  TUIWebBrowser* Browser = ActiveBrowser();
  RemoveOutline(Browser);
  const unsigned Request = ++FOutlineRequest;
  const std::optional<TElementPlace> Place = FTagPlaces.PlaceOf(Node);
  if (Browser == nullptr || !Place) {
    StatusBar1.SetSimpleText(NotOnPage);
    return;
  }
  FOutlined = Browser;
  Browser->ShowElement(&*Place, Utf8ToUtf16(TreeView1.NodeText(Node)), [this, Request](bool Shown) {
    if (Request != FOutlineRequest)
      return;
    if (!Shown)
      StatusBar1.SetSimpleText(NotOnPage);
    else if (StatusBar1.SimpleText() == NotOnPage)
      StatusBar1.SetSimpleText({});
  });
}

// A link address of the report opens in the active tab, as a favourite does.
void TForm1::Memo1DblClick(TObject*) {
  const std::string Address = ReportLinkAddress(SplitLines(Memo1.Text()), Memo1.CaretLine());
  if (Address.empty())
    return;
  if (MyPC.PageCount() > 0) {
    ActiveBrowser()->Navigate(Utf8ToUtf16(Address));
    return;
  }
  TUIWebBrowser* Browser = AddBrowserTab();
  Browser->Navigate(Utf8ToUtf16(Address));
  MyPC.SetActivePage(dynamic_cast<TTabSheet*>(Browser->get_parent()));
}

} // namespace Quorvel
