// glyphwright-cli masks: the glyph mask table as 255 lines of 104 '0'/'1', line c for code c.
#include <cstdio>
#include <string>

#include "cli/cli_command.h"
#include "cli/cli_engine.h"
#include "cli/command_line.h"
#include "cli/output_file.h"
#include "cli/picture_options.h"
#include "engine/glyph_mask_table.h"

namespace {

constexpr const char* kName = "masks";

int RunMasks(const std::vector<std::string>& args) {
  ParsedArguments parsed;
  const std::vector<KnownOption> known = WithFontOption({});
  std::string error = ParseArguments(args, known, parsed);
  if (error.empty() && !parsed.positional.empty()) error = "takes no file arguments";
  if (!error.empty()) {
    std::fprintf(stderr, "glyphwright-cli %s: %s\n", kName, error.c_str());
    return kExitUsage;
  }
  if (!StartCliEngine(kName, parsed.Value("--font"))) return kExitFailure;
  const GlyphMaskTable& table = TheGlyphMaskTable();
  std::string out;
  out.reserve((kGlyphCodes - 1) * (CELL_PIXELS + 1));
  for (int code = 1; code < kGlyphCodes; ++code) {
    for (std::uint8_t bit : table.rows[code]) out.push_back(bit ? '1' : '0');
    out.push_back('\n');
  }
  return WriteOutput(kName, "", out) ? 0 : kExitFailure;
}

const CliCommandRegistration kMasks(
    {kName, kHasFontOption ? "masks [--font FACE]" : "masks",
     "Prints the glyph mask table: 255 lines of 104 '0' or '1', line c for character code c,\n"
     "position y * 8 + x for pixel (x, y) of the 8 x 13 cell, '1' for ink.\n"
     "\n"
     "options:\n" 
     "  --help           this text\n"
     "  --font FACE      (native build) the glyph face: a fontconfig name or a font file\n",
     RunMasks});

}  // namespace
