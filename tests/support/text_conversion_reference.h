#pragma once
// The plain conversion: 104 pixel reads and the byte matcher for every cell.
// Slow; the reference the product's band-wise conversion
// (engine/text_conversion.h) is checked and measured against.
#include <functional>

#include "engine/glyph_mask_table.h"
#include "engine/text_conversion.h"
#include "imaging/color.h"

// The color of one pixel; outside the picture it must be kInvalidColor.
using PixelReader = std::function<ColorRef(int x, int y)>;

ConversionResult ConvertPixelsToText(int width, int height, int threshold, const GlyphMaskTable& table,
                                     const PixelReader& read_pixel, const ProgressCallback& on_progress);
