/*
 * Keeps one table that every caller shares through the returned reference.
 */
#include "engine/glyph_mask_table.h"

GlyphMaskTable& TheGlyphMaskTable() {
  static GlyphMaskTable table;
  return table;
}
