// gw_print_masks [FONT]: the native glyph mask table (the built-in one, or
// FONT's) in the format of `glyphwright-cli masks` (255 lines of 104 '0'/'1',
// line c for code c).
#include <cstdio>
#include <string>

#include "engine/engine_startup.h"
#include "engine/glyph_mask_table.h"

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: gw_print_masks [FONT]\n");
    return 2;
  }
  if (const std::string message = StartEngine(argc == 2 ? argv[1] : ""); !message.empty()) {
    std::fprintf(stderr, "gw_print_masks: %s\n", message.c_str());
    return 1;
  }
  std::string out;
  out.reserve((GLYPH_CODES - 1) * (CELL_PIXELS + 1));
  for (int code = 1; code < GLYPH_CODES; ++code) {
    for (std::uint8_t bit : TheGlyphMaskTable().rows[code]) out.push_back(bit ? '1' : '0');
    out.push_back('\n');
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
