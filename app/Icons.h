#pragma once

#include "platform/ImageList.h"

namespace Quorvel {

// The command pictures, 16 x 16, by index: 0 new window, 1 floppy disk, 2 page with a
// magnifying glass, 3 printer, 4 triangle right, 5 triangle left, 6 red cross, 7 two green
// arrows in a circle, 8 bar chart, 9 yellow star, 10 window crossed out in red.
void FillCommandImages(TImageList& Images);

// The favourites tree's state pictures, 16 x 16: 0 grey folder, 1 closed yellow folder,
// 2 open yellow folder, 3 page.
void FillFavoriteImages(TImageList& Images);

} // namespace Quorvel
