#pragma once
// The start-up the application and the console program share: the picture
// decoders (JPEG registered first, so it is probed first) and the glyph mask
// table, with what they stand on (in the Windows build the drawing, font and
// image layers, whose glyph font draws the masks).
#include <string>

// `face` chooses the glyph face of the native build: a fontconfig name or a
// font file, empty for the default face, whose table is built into the
// program. The Windows build always draws the application's "Lucida Console"
// and ignores it. Returns "" when the engine is ready, or a one-line reason
// why the face cannot be used.
std::string StartEngine(const std::string& face = {});
