#pragma once
// The 285 x 273 black-and-white preview of the application's window. Platform
// twins: the Windows build makes it as the window does, from the source slot;
// the native build resizes the picture to the preview's size (aspect not
// kept, as the window's) and thresholds it.
#include <optional>
#include <vector>

#include "cli/picture_source.h"

// The preview of `picture` (just opened, its rows not yet read), row by row;
// nothing when it cannot be made.
std::optional<std::vector<ColorRef>> WindowPreview(PictureSource& picture, int threshold);
