#pragma once

#include <string>

namespace Quorvel {

// The user's Favorites folder: $XDG_DATA_HOME/quorvel/Favorites, where XDG_DATA_HOME
// defaults to ~/.local/share (a relative XDG_DATA_HOME is ignored); "" when there is no
// home folder to put it in. Not created here.
std::string FavoritesFolder();

} // namespace Quorvel
