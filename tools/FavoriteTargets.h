#pragma once

#include <string>
#include <vector>

namespace Quorvel {

// One Internet shortcut of the Favorites folder as a target.
struct TFavoriteTarget {
  // The folders from the Favorites folder down and the shortcut's name without ".url",
  // joined by "/", as the favourites tree shows them.
  std::string Path;
  // The shortcut's address, read as the favourites tree reads it; empty when it has none.
  std::string Address;
};

// The shortcuts below Folder in the favourites tree's order, through the tree's own folder
// walk and shortcut reader: in every folder its sub-folders first, each with all it holds,
// then its shortcuts in the order the folder lists them.
std::vector<TFavoriteTarget> FavoriteTargets(const std::string& Folder);

} // namespace Quorvel
