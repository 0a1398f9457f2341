#pragma once
// Icon and cursor files read as the Windows build reads them: the image its
// icon loader takes out of the directory (icon_directory.h), at that image's
// own size, drawn on white as the Windows build draws an icon
// (icon_on_white.h). The desktop image library decodes that image from its
// bytes alone: a bitmap image inside a one-image icon made in memory, a PNG
// image as the PNG it is. Native build only.
#include <optional>
#include <string>

#include "imaging/desktop_image_linux.h"

// Nothing when the Windows build's icon loader would take no image, or an
// image it cannot read; also for the few images it reads that the library
// cannot (listed in docs/robustness.md). The caller has refused files whose
// images declare sizes beyond the limits (IconFileTooLarge).
std::optional<LoadedPicture> LoadIconFile(const std::string& path);
