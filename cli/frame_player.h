#pragma once
// Plays a moving picture as text art on the terminal of standard output:
// the alternate screen, a frame at a time in synchronized output, only the
// cells that changed redrawn, on the file's clock; keys pause, seek and stop,
// and every way out leaves the terminal as it was found.
#include <string>

#include "cli/convert_options.h"
#include "engine/cell_colors.h"
#include "engine/glyph_matcher.h"
#include "engine/symbol_glyphs.h"
#include "imaging/frame_source.h"

// The exit status: 0 played to the end or stopped by the user, 1 the file
// failed (its message on standard error after the terminal is restored).
int PlayMovingPicture(FrameSource& frames, const ConvertOptions& options, const SymbolGlyphs& glyphs,
                      const GlyphMatcher& matcher, ColorMode mode, const std::string& shown);
