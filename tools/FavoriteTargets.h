#pragma once

#include <string>
#include <vector>

namespace Quorvel {

// One Internet shortcut of the Favorites folder as a target.
struct TFavoriteTarget {
  // The folders from the Favorites folder down and the shortcut's name without ".url",
  // joined by "/".
  std::string Path;
  // The shortcut's BASEURL in its DEFAULT section; empty when it has none.
  std::string Address;
};

// The shortcuts below Folder in the favourites tree's order: in every folder its
// sub-folders first, each with all it holds, then its shortcuts, each in the order the
// folder lists them. Hidden entries are left out. Kept small and on its own, so that the
// favourites tree's own walk and reader can take its place.
std::vector<TFavoriteTarget> FavoriteTargets(const std::string& Folder);

// The address of one shortcut file; empty when the file or the key is missing.
std::string ShortcutAddress(const std::string& File);

} // namespace Quorvel
