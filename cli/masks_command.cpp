// glyphwright-cli masks: the glyph mask table as 255 lines of 104 '0'/'1', line c for code c.
#include <cstdio>
#include <string>

#include "cli/cli_command.h"
#include "engine/glyph_mask_table.h"

namespace {

int RunMasks(const std::vector<std::string>& args) {
  if (!args.empty()) {
    std::fprintf(stderr, "glyphwright-cli masks: takes no arguments\n");
    return 2;
  }
  StartCliLayers();
  const GlyphMaskTable& table = TheGlyphMaskTable();
  std::string out;
  out.reserve((GLYPH_CODES - 1) * (CELL_PIXELS + 1));
  for (int code = 1; code < GLYPH_CODES; ++code) {
    for (std::uint8_t bit : table.rows[code]) out.push_back(bit ? '1' : '0');
    out.push_back('\n');
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

const CliCommandRegistration kMasks({"masks", "masks                       print the glyph mask table", RunMasks});

}  // namespace
