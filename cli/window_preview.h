#pragma once
// The picture of the application's 285 x 273 preview before it is
// thresholded. Platform twins: the Windows build draws it as the window does,
// from the source slot; the native build resizes the picture to the
// preview's size (aspect not kept, as the window's).
#include <optional>
#include <vector>

#include "imaging/picture_source.h"

// The preview's colors for `picture` (just opened, its rows not yet read),
// row by row; nothing when they cannot be had.
std::optional<std::vector<ColorRef>> WindowPreviewColors(PictureSource& picture);
