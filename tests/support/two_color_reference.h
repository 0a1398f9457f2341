#pragma once
// The plain search the two-color cells are held to: every allowed glyph of
// every cell, each with the byte means under its ink and under the rest, the
// one nearest the picture kept, then drawn as the program draws it, in the
// means in linear light. And the measure of "nearest".
#include <cstdint>

#include "engine/cell_colors.h"
#include "engine/character_sets.h"

// Truecolor cells; the lowest code wins a tie; cells with no pixels inside the
// picture keep the terminal's colors and code ' '.
ColoredArt TwoColorFullSearch(const ColorPicture& picture, const GlyphMaskTable& table, const AllowedCodes& allowed);

// The sum over the picture's pixels of the squared RGB difference between
// each pixel and the color the art paints it (its cell's foreground under
// the glyph's ink, the background elsewhere; the terminal's as black and white).
std::int64_t PaintedSquaredError(const ColorPicture& picture, const ColoredArt& art, const GlyphMaskTable& table);
