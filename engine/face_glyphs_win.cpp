#include "engine/face_glyphs.h"

#include "imaging/drawing.h"
#include "imaging/image_slots.h"

// Drawn as the table's codes are (glyph_masks_win.cpp), each character
// through the Unicode text output.
std::string FaceGlyphMasksOf(const std::string& /*face*/, std::span<const char32_t> characters,
                             std::vector<std::optional<CellBits>>& masks) {
  return FaceGlyphMasks(characters, masks);
}

std::string FaceGlyphMasks(std::span<const char32_t> characters, std::vector<std::optional<CellBits>>& masks) {
  masks.assign(characters.size(), std::nullopt);
  if (characters.empty()) return "";
  NewImage(IMAGE_GLYPH_CELL, CELL_WIDTH, CELL_HEIGHT);
  BeginDrawing(CurrentImageTarget());
  UseFont(FontHandle(FONT_GLYPH));
  for (std::size_t i = 0; i < characters.size(); ++i) {
    if (!FontHasCharacter(characters[i])) continue;
    FillBox(0, 0, CELL_WIDTH, CELL_HEIGHT, kWhite);
    SetTextPosition(0, 0);
    DrawCharacter(characters[i]);
    CellMask mask{};
    for (int j = 0; j < CELL_PIXELS; ++j) {
      // Only pure black is ink: smoothed edge pixels count as background.
      mask[j] = ReadPixel(j % CELL_WIDTH, j / CELL_WIDTH) == kBlack ? 1 : 0;
    }
    masks[i] = CellBitsFromMask(mask);
  }
  EndDrawing();
  return "";
}
