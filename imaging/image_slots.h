#pragma once
// Image and font slot numbers the application uses.
inline constexpr int IMAGE_GLYPH_CELL = 5;  // 8 x 13 scratch picture for the glyph masks
inline constexpr int IMAGE_SOURCE = 6;      // the loaded picture, full size
inline constexpr int IMAGE_PREVIEW = 7;     // the 285 x 273 preview
inline constexpr int kPreviewWidth = 285;
inline constexpr int kPreviewHeight = 273;
inline constexpr int FONT_GLYPH = 20;       // "Lucida Console", 10 points
