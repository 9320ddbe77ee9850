/*
 * Ties the form's favourites tree to the free functions that fill it and follow its folders, and
 * opens a double-clicked favourite in a tab.
 */
#include "app/Umain.h"

#include "favorites/FavoritesTree.h"
#include "platform/WideString.h"

namespace Quorvel {

std::string TForm1::GetFavoritesFolder() {
  // Quorvel:: is needed: the bare name would find this member and call itself without end.
  return Quorvel::GetFavoritesFolder();
}

void TForm1::LoadFavoritesFolder(const std::string& Path, std::int32_t ParentIndex) {
  Quorvel::LoadFavoritesFolder(TreeView2, *FavoriteUrls, Path, ParentIndex);
}

void TForm1::LoadFavorites() {
  LoadFavoritesFolder(GetFavoritesFolder(), -1);
}

void TForm1::TreeView2Expanded(TObject*, TTreeNode* Node) {
  Quorvel::TreeView2Expanded(Node);
}

void TForm1::TreeView2Collapsed(TObject*, TTreeNode* Node) {
  Quorvel::TreeView2Collapsed(Node);
}

void TForm1::TreeView2DblClick(TObject*) {
  const std::string Address = FavoriteAtCursor(TreeView2, *FavoriteUrls);
  if (Address.empty())
    return;
  const std::u16string URL = Utf8ToUtf16(Address);
  // An open tab is reused, and if it has no browser nothing happens; a tab is added only when
  // there is none.
  if (MyPC.PageCount() > 0) {
    if (TUIWebBrowser* Browser = ActiveBrowser())
      Browser->Navigate(URL, 0, {});
    return;
  }
  TUIWebBrowser* Browser = AddBrowserTab();
  Browser->Navigate(URL, 0, {});
  MyPC.SetActivePage(dynamic_cast<TTabSheet*>(Browser->get_parent()));
}

} // namespace Quorvel
