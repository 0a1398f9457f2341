#pragma once
// FreeType and fontconfig, opened the first time a face chosen with --font
// is found or drawn: loading them (and the libraries they bring) costs half a
// millisecond, which a run with the built-in table never spends. Only their
// headers are used at build time.
#include <fontconfig/fontconfig.h>
#include <fontconfig/fcfreetype.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <string>

#include "imaging/shared_library_linux.h"

// The functions the glyph table uses, by the names they have in the libraries.
#define GW_FREETYPE_FUNCTIONS(F)                                                                                   \
  F(FT_Init_FreeType) F(FT_Done_FreeType) F(FT_Library_Version) F(FT_New_Face) F(FT_Done_Face)                     \
  F(FT_Select_Charmap) F(FT_Set_Pixel_Sizes) F(FT_Get_Sfnt_Table) F(FT_Load_Sfnt_Table) F(FT_Get_Char_Index)      \
  F(FT_Load_Glyph) F(FT_MulDiv) F(FT_MulFix) F(FT_Bitmap_Init) F(FT_Outline_Translate) F(FT_Outline_Get_Bitmap)

#define GW_FONTCONFIG_FUNCTIONS(F)                                                                                 \
  F(FcConfigCreate) F(FcConfigDestroy) F(FcConfigParseAndLoadFromMemory) F(FcConfigBuildFonts)                     \
  F(FcInitLoadConfigAndFonts) F(FcConfigSubstitute) F(FcDefaultSubstitute) F(FcFontMatch) F(FcNameParse)          \
  F(FcPatternDuplicate) F(FcPatternDestroy) F(FcPatternGetInteger) F(FcPatternGetString) F(FcPatternGetBool)      \
  F(FcStrCmpIgnoreCase) F(FcFreeTypeQueryFace) F(FcConfigGetConfigFiles) F(FcConfigGetConfigDirs)                  \
  F(FcConfigGetFontDirs) F(FcConfigGetCacheDirs) F(FcStrListNext) F(FcStrListDone)

struct FreetypeFunctions {
  GW_FREETYPE_FUNCTIONS(GW_DECLARE_SHARED_FUNCTION)
};

struct FontconfigFunctions {
  GW_FONTCONFIG_FUNCTIONS(GW_DECLARE_SHARED_FUNCTION)
};

inline constexpr const char* kFreetypeSoname = "libfreetype.so.6";
inline constexpr const char* kFontconfigSoname = "libfontconfig.so.1";

// The library's functions, opened once for the process (threads may ask at
// once); nothing when it cannot be loaded, and then `error` says why in a
// line for the user.
const FreetypeFunctions* Freetype(std::string& error);
const FontconfigFunctions* Fontconfig(std::string& error);
