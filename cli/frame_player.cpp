#include "cli/frame_player.h"

#include <cstdio>

int PlayMovingPicture(FrameSource&, const ConvertOptions&, const SymbolGlyphs&, const GlyphMatcher&, ColorMode,
                      const std::string& shown) {
  std::fprintf(stderr, "glyphwright-cli convert: '%s': playing is not built yet\n", shown.c_str());
  return 1;
}
