// gw_make_glyph_table FONT_FILE OUTPUT: draws the glyph mask table of
// FONT_FILE with the project's FreeType rule (engine/glyph_face_linux.cpp,
// no cache) and writes it as the C++ source of kBuiltInGlyphRows, the table
// built into the native program, and the face's glyphs of the box drawing
// and geometric shape classes. Run by the build; fails, writing nothing,
// when the face is refused.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/glyph_face_linux.h"
#include "engine/symbol_sets.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: gw_make_glyph_table FONT_FILE OUTPUT\n");
    return 2;
  }
  const std::string font = argv[1];
  GlyphMaskTable table;
  if (const std::string message = BuildGlyphMaskTableFromFont(font, table, MaskCache::kBypass); !message.empty()) {
    std::fprintf(stderr, "gw_make_glyph_table: %s\n", message.c_str());
    return 1;
  }
  std::string out = "// Made at build time by gw_make_glyph_table (cmake/make_glyph_table.cpp) from\n// " + font +
                    ": the glyph mask table, a line per code, byte y row y of the cell, bit x its column x.\n"
                    "#include \"engine/builtin_glyph_table_linux.h\"\n\n"
                    "const std::array<GlyphRows, kGlyphCodes> kBuiltInGlyphRows = {{\n    {},\n";
  char line[128];
  for (int code = 1; code < kGlyphCodes; ++code) {
    out += "    {";
    for (const std::uint8_t row : PackedRows(table.rows[code])) {
      std::snprintf(line, sizeof line, "0x%02x, ", row);
      out += line;
    }
    out.erase(out.size() - 2);
    std::snprintf(line, sizeof line, "},  // %d\n", code);
    out += line;
  }
  out += "}};\n\n";
  // The characters of the classes the face draws beyond code page 1252.
  std::vector<char32_t> characters;
  for (const CharacterRange range : {kBoxDrawing, kGeometricShapes}) {
    for (char32_t c = range.first; c <= range.last; ++c) characters.push_back(c);
  }
  std::vector<std::optional<CellMask>> masks;
  if (const std::string message = DrawCharactersFromFont(font, characters, masks); !message.empty()) {
    std::fprintf(stderr, "gw_make_glyph_table: %s\n", message.c_str());
    return 1;
  }
  out += "namespace {\nconstexpr BuiltInFaceGlyph kFaceGlyphs[] = {\n";
  for (std::size_t i = 0; i < characters.size(); ++i) {
    if (!masks[i]) continue;
    std::snprintf(line, sizeof line, "    {0x%04X, {", static_cast<unsigned>(characters[i]));
    out += line;
    for (const std::uint8_t row : PackedRows(*masks[i])) {
      std::snprintf(line, sizeof line, "0x%02x, ", row);
      out += line;
    }
    out.erase(out.size() - 2);
    out += "}},\n";
  }
  out += "};\n}  // namespace\n\nconst std::span<const BuiltInFaceGlyph> kBuiltInFaceGlyphs = kFaceGlyphs;\n";
  // Written under another name first: a build cut short leaves no half table behind.
  const std::filesystem::path output = argv[2];
  std::filesystem::path temporary = output;
  temporary += ".tmp";
  std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
  file << out;
  file.close();
  std::error_code error;
  if (file) std::filesystem::rename(temporary, output, error);
  if (!file || error) {
    std::fprintf(stderr, "gw_make_glyph_table: cannot write %s\n", output.c_str());
    return 1;
  }
  return 0;
}
