// Interim: replaced by the rendering that matches the Windows build's text.
#include "engine/glyph_face_linux.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

std::string BuildGlyphMaskTableFromFont(const std::string& font, GlyphMaskTable& table) {
  const std::string name = font.empty() ? kDefaultGlyphFace : font;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  FcChar8* file = nullptr;
  if (!match || FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch) return "no font named '" + name + "'";
  FT_Library library;
  FT_Init_FreeType(&library);
  FT_Face face;
  if (FT_New_Face(library, reinterpret_cast<const char*>(file), 0, &face) != 0) {
    FcPatternDestroy(match);
    FT_Done_FreeType(library);
    return "cannot read the font '" + name + "'";
  }
  FcPatternDestroy(match);
  FT_Set_Pixel_Sizes(face, 0, 13);
  const int ascent = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
  for (int code = 1; code < GLYPH_CODES; ++code) {
    table.rows[code] = {};
    if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0) continue;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    for (unsigned y = 0; y < bitmap.rows; ++y) {
      for (unsigned x = 0; x < bitmap.width; ++x) {
        const int cx = face->glyph->bitmap_left + static_cast<int>(x);
        const int cy = ascent - face->glyph->bitmap_top + static_cast<int>(y);
        if (cx < 0 || cy < 0 || cx >= CELL_WIDTH || cy >= CELL_HEIGHT) continue;
        if (bitmap.buffer[y * bitmap.pitch + x / 8] & (0x80 >> (x % 8))) table.rows[code][cy * CELL_WIDTH + cx] = 1;
      }
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return "";
}
