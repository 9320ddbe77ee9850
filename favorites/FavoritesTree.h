#pragma once

#include "favorites/InternetShortcut.h"
#include "platform/HashedStringList.h"
#include "platform/TreeView.h"

#include <string>

namespace Quorvel {

// The favourites tree of the main window: TreeView2 shows the Favorites folder, its
// sub-folders as folder nodes (state 1 closed, 2 open) and its Internet shortcut files as
// link nodes (state 3); FavoriteUrls holds one line per link node, its absolute index,
// "=" and its address.

// The file-system path of the user's Favorites folder; "" when there is none to be found.
std::string GetFavoritesFolder();

// Adds the entries of the folder Path to TreeView2 and FavoriteUrls: as top-level nodes
// when ParentIndex is -1, else as children of the node of that absolute index. In each
// folder the sub-folders come first, each with its whole content, then the links. An empty
// Path adds nothing.
void LoadFavoritesFolder(TTreeView& TreeView2, THashedStringList& FavoriteUrls,
                         const std::string& Path, int ParentIndex);

// LoadFavoritesFolder on the Favorites folder, when there is one.
void LoadFavorites(TTreeView& TreeView2, THashedStringList& FavoriteUrls);

// The folder images follow a folder's expanding and collapsing.
void TreeView2Expanded(TTreeNode* Node);
void TreeView2Collapsed(TTreeNode* Node);

// What a double click on TreeView2 opens: the address of the node under the mouse cursor,
// when the cursor is on its label, icon or state icon; "" otherwise, or when the node has
// no address (a folder, a link without one).
std::string FavoriteAtCursor(TTreeView& TreeView2, const THashedStringList& FavoriteUrls);

} // namespace Quorvel
