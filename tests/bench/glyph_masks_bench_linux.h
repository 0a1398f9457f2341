#pragma once
#include <string>

// Prints the CPU time of building the native glyph mask table from `font`
// (empty: the default face), whole and by stage: fontconfig's configuration,
// the match, FreeType drawing the 255 codes. False when the face is refused.
bool RunGlyphMasksBench(const std::string& font);
