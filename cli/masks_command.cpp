// glyphwright-cli masks: the glyph mask table as 255 lines of 104 '0'/'1', line c for code c;
// with --symbols or --chars the masks of those characters, each line led by its character.
#include <cstdio>
#include <string>

#include "cli/cli_command.h"
#include "cli/cli_engine.h"
#include "cli/command_line.h"
#include "cli/output_file.h"
#include "cli/picture_options.h"
#include "engine/glyph_mask_table.h"
#include "engine/symbol_glyphs.h"

namespace {

constexpr const char* kName = "masks";

int RunMasks(const std::vector<std::string>& args) {
  ParsedArguments parsed;
  const std::vector<KnownOption> known = WithFontOption({{"--symbols", true}, {"--chars", true}});
  // Each later step runs only while error is empty, so the first problem found is the one
  // reported.
  std::string error = ParseArguments(args, known, parsed);
  if (error.empty()) ReadOptionInUtf8(args, known, "--chars", parsed);
  if (error.empty() && !parsed.positional.empty()) error = "takes no file arguments";
  if (error.empty() && parsed.Has("--symbols") && parsed.Has("--chars")) error = "--symbols and --chars exclude each other";
  SymbolSet symbols;
  if (error.empty() && parsed.Has("--symbols")) error = ReadSymbolSet(parsed.Value("--symbols"), symbols);
  if (error.empty() && parsed.Has("--chars")) error = ReadSymbolCharacters(parsed.Value("--chars"), symbols);
  if (!error.empty()) {
    std::fprintf(stderr, "glyphwright-cli %s: %s\n", kName, error.c_str());
    return kExitUsage;
  }
  // The engine starts only once the arguments are good, so wrong usage is answered without that
  // work.
  if (!StartCliEngine(kName, parsed.Value("--font"))) return kExitFailure;
  const GlyphMaskTable& table = TheGlyphMaskTable();
  // The set is filled only by --symbols or --chars; while it is empty the whole table is printed
  // further down.
  if (!symbols.empty()) {
    SymbolGlyphs glyphs;
    // A character without a glyph is to be refused when the user listed it with --chars, but left
    // out when it came with a class. An error here ends like a bad option, with the usage code.
    error = BuildSymbolGlyphs(symbols, parsed.Has("--chars") ? MissingGlyphs::kRefuse : MissingGlyphs::kLeaveOut, table,
                              glyphs);
    if (!error.empty()) {
      std::fprintf(stderr, "glyphwright-cli %s: %s\n", kName, error.c_str());
      return kExitUsage;
    }
    std::string out;
    // Each candidate is an index into two parallel lists, the characters and their masks.
    for (const GlyphIndex glyph : glyphs.candidates) {
      out += CharacterName(glyphs.list.characters[glyph]) + ' ';
      const CellBits& mask = glyphs.list.masks[glyph];
      for (int y = 0; y < CELL_HEIGHT; ++y) {
        // Bit x of a row is pixel x, so the lowest bit is printed first: a row of value 5 comes
        // out as 10100000.
        for (int x = 0; x < CELL_WIDTH; ++x) out.push_back((CellRowOf(mask, y) >> x & 1) ? '1' : '0');
      }
      out.push_back('\n');
    }
    return WriteOutput(kName, "", out) ? 0 : kExitFailure;
  }
  std::string out;
  // One digit a pixel and a line break: 255 lines of 105 bytes, 26,775 in all.
  out.reserve((kGlyphCodes - 1) * (CELL_PIXELS + 1));
  // Starting at 1 leaves out code 0 and makes line numbers, counted from 1, equal to the codes.
  for (int code = 1; code < kGlyphCodes; ++code) {
    // Here a pixel has an element of its own, unlike the packed rows above; whatever is not zero
    // counts as ink.
    for (std::uint8_t bit : table.rows[code]) out.push_back(bit ? '1' : '0');
    out.push_back('\n');
  }
  return WriteOutput(kName, "", out) ? 0 : kExitFailure;
}

// Building this object before main puts the command into the list that main searches by name; no
// other call leads to RunMasks.
const CliCommandRegistration kMasks(
    {kName, kHasFontOption ? "masks [--symbols SET | --chars STRING] [--font FACE]" : "masks [--symbols SET | --chars STRING]",
     "Prints the glyph mask table: 255 lines of 104 '0' or '1', line c for character code c,\n"
     "position y * 8 + x for pixel (x, y) of the 8 x 13 cell, '1' for ink. With --symbols or\n"
     "--chars, the masks of those characters instead, as convert chooses among them: a line\n"
     "each, the character as U+XXXX, a space and the 104 digits.\n"
     "\n"
     "options:\n"
     "  --symbols SET    classes of characters, as convert --symbols takes them\n"
     "  --chars STRING   characters listed (UTF-8)\n"
     "  --help           this text\n"
     "  --font FACE      (native build) the glyph face: a fontconfig name or a font file\n",
     RunMasks});

}  // namespace
