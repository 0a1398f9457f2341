/*
 * Times the building of a glyph mask table as a whole, then repeats its main stages one at a time
 * with fontconfig and FreeType objects of its own. The whole builds come first, so the stage
 * figures are taken in a process where both libraries have already been at work. The font file
 * found in the matching stage is what the drawing stage opens.
 */
#include "glyph_masks_bench_linux.h"

#include <fontconfig/fontconfig.h>

#include <cstdio>

#include "bench_support.h"
#include "engine/bilevel_glyph_linux.h"
#include "engine/builtin_glyph_table_linux.h"
#include "engine/code_page_1252.h"
#include "engine/glyph_face_linux.h"

namespace {

void Print(const char* label, const RunTime& time) {
  std::printf("  %-44s %8.3f ms CPU  (%d runs, quickest %.3f ms wall)\n", label, time.cpu * 1e3, time.runs,
              time.wall * 1e3);
}

// The file fontconfig gives for `name` with `config`, as the table's build asks for it.
std::string MatchedFile(FcConfig* config, const std::string& name) {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()));
  // fontconfig expects both substitutions on a pattern before it is matched; they apply the
  // configured rules and fill in what the name leaves open.
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcChar8* file = nullptr;
  std::string path;
  // The string belongs to the matched pattern, so it is copied into path before that pattern is
  // destroyed. Without a match the path stays empty.
  if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) path = reinterpret_cast<char*>(file);
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return path;
}

}  // namespace

bool RunGlyphMasksBench(const std::string& font) {
  const std::string name = font.empty() ? kBuiltInGlyphFace : font;
  std::printf("Glyph mask table from \"%s\"\n", name.c_str());
  GlyphMaskTable table;
  // A program builds the table once, so its first build is the figure that counts.
  const double first_start = ThreadCpuSeconds();
  // An empty message means success. The timed builds below ignore theirs, as the same name has
  // just been accepted.
  const std::string message = BuildGlyphMaskTableFromFont(name, table);
  const double first = ThreadCpuSeconds() - first_start;
  if (!message.empty()) {
    std::fprintf(stderr, "gw_bench: %s\n", message.c_str());
    return false;
  }
  std::printf("  %-44s %8.3f ms CPU\n", "first build in this process", first * 1e3);
  Print("build, again (from the cache)", TimeRuns([&] { BuildGlyphMaskTableFromFont(name, table); }));
  Print("the built-in table copied", TimeRuns([&] { CopyBuiltInGlyphTable(table); }));

  Print("stage: fontconfig loads its configuration", TimeRuns([] { FcConfigDestroy(FcInitLoadConfigAndFonts()); }));
  FcConfig* config = FcInitLoadConfigAndFonts();
  // A font containing a slash is taken as a file path and used as it is; any other value, the
  // empty one included, is looked up by name.
  const std::string file = font.find('/') == std::string::npos ? MatchedFile(config, name) : font;
  Print("stage: fontconfig matches the name", TimeRuns([&] { MatchedFile(config, name); }));
  // Destroyed only after the last lookup. The file name is a copy and outlives it.
  FcConfigDestroy(config);

  std::string unavailable;
  const FreetypeFunctions* ft = Freetype(unavailable);
  if (!ft) {
    std::fprintf(stderr, "gw_bench: %s\n", unavailable.c_str());
    return false;
  }
  FT_Library library = nullptr;
  FT_Init_FreeType(&library);
  Print("stage: FreeType opens the face, draws 255 codes", TimeRuns([&] {
          FT_Face face = nullptr;
          // Leaves only this timed run, not the bench.
          if (FT_New_Face(library, file.c_str(), 0, &face) != 0) return;
          FT_Select_Charmap(face, FT_ENCODING_UNICODE);
          // The size must be set before the metrics are taken, since they depend on it. A width of
          // 0 means the same as the height.
          FT_Set_Pixel_Sizes(face, 0, kGlyphPixelSize);
          const CellTextMetrics metrics = TextMetricsOf(*ft, face);
          CellMask mask;
          // Starts at 1: code 0 is not drawn, which leaves the 255 codes of the label.
          for (int code = 1; code < kGlyphCodes; ++code) {
            DrawCharacterInCell(*ft, face, metrics, CodePage1252ToUnicode(static_cast<unsigned char>(code)), mask);
          }
          // Each run opens and closes its own face; the library is shared by the runs and freed
          // after them.
          FT_Done_Face(face);
        }));
  FT_Done_FreeType(library);
  return true;
}
