#include "engine/glyph_masks.h"

#include "imaging/drawing.h"
#include "imaging/image_slots.h"

void BuildGlyphMaskTable() {
  GlyphMaskTable& table = TheGlyphMaskTable();
  NewImage(IMAGE_GLYPH_CELL, CELL_WIDTH, CELL_HEIGHT);
  // One drawing serves all codes; without it every read is white and the table stays zero.
  BeginDrawing(CurrentImageTarget());
  for (int code = 1; code < kGlyphCodes; ++code) {
    FillBox(0, 0, CELL_WIDTH, CELL_HEIGHT, kWhite);
    UseFont(FontHandle(FONT_GLYPH));
    // Each drawn text moves the current position to its end, so start every code at the origin.
    SetTextPosition(0, 0);
    const char text = static_cast<char>(code);
    DrawString(std::string_view(&text, 1));
    CellMask& mask = table.rows[code];
    for (int j = 0; j < CELL_PIXELS; ++j) {
      // Only pure black is ink: smoothed edge pixels count as background.
      mask[j] = ReadPixel(j % CELL_WIDTH, j / CELL_WIDTH) == kBlack ? 1 : 0;
    }
  }
  EndDrawing();
}
