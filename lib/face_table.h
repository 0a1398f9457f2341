#pragma once
// The glyph mask table of a face, for one glyph set of the library: the
// built-in table of the default face, or one drawn from a face by name or
// file (the native build). No process-wide table is touched.
#include <string>

#include "engine/glyph_mask_table.h"

// "" with `table` filled, or a one-line message with `table` untouched.
std::string FaceTable(const std::string& face, GlyphMaskTable& table);
