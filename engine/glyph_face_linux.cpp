// Finds the glyph face and checks that the masks can be drawn from it; the
// drawing itself follows Wine's rule (bilevel_glyph_linux.cpp).
#include "engine/glyph_face_linux.h"

#include <fontconfig/fontconfig.h>
#include <fontconfig/fcfreetype.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include FT_TRUETYPE_TABLES_H

#include "engine/bilevel_glyph_linux.h"
#include "engine/code_page_1252.h"
#include "engine/glyph_mask_cache_linux.h"

namespace {

struct FtLibraryDeleter {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FtFaceDeleter {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
struct FcConfigDeleter {
  void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
struct FcPatternDeleter {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using OwnedFtLibrary = std::unique_ptr<FT_LibraryRec_, FtLibraryDeleter>;
using OwnedFtFace = std::unique_ptr<FT_FaceRec_, FtFaceDeleter>;
using OwnedFcConfig = std::unique_ptr<FcConfig, FcConfigDeleter>;
using OwnedFcPattern = std::unique_ptr<FcPattern, FcPatternDeleter>;

const char* AsChars(const FcChar8* text) { return reinterpret_cast<const char*>(text); }
const FcChar8* AsFcChars(const std::string& text) { return reinterpret_cast<const FcChar8*>(text.c_str()); }

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Where a face lives, and whether fontconfig counts it as monospace.
struct FaceFile {
  std::string path;
  int index = 0;
  std::optional<bool> monospace;  // not known yet for a file given by path
};

bool IsMonospace(const FcPattern* pattern) {
  int spacing = FC_PROPORTIONAL;
  // Mono and charcell faces; "dual" ones mix in double-width glyphs.
  return FcPatternGetInteger(pattern, FC_SPACING, 0, &spacing) == FcResultMatch && spacing >= FC_MONO;
}

bool HasFamily(const FcPattern* pattern, const FcChar8* family) {
  FcChar8* candidate = nullptr;
  for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &candidate) == FcResultMatch; ++i) {
    if (FcStrCmpIgnoreCase(candidate, family) == 0) return true;
  }
  return false;
}

// The system's font folders and fontconfig's caches of them, without the
// rules of /etc/fonts/conf.d: parsing those costs several times more CPU than
// the rest of a small picture. Nothing when the user chose a configuration.
OwnedFcConfig QuickConfig() {
  if (std::getenv("FONTCONFIG_FILE") || std::getenv("FONTCONFIG_PATH") || std::getenv("FONTCONFIG_SYSROOT")) return {};
  static constexpr const char* kFolders = R"(<?xml version="1.0"?>
<fontconfig>
  <dir>/usr/share/fonts</dir>
  <dir>/usr/local/share/fonts</dir>
  <dir prefix="xdg">fonts</dir>
  <dir>~/.fonts</dir>
  <cachedir>/var/cache/fontconfig</cachedir>
  <cachedir prefix="xdg">fontconfig</cachedir>
  <cachedir>~/.fontconfig</cachedir>
</fontconfig>
)";
  OwnedFcConfig config(FcConfigCreate());
  if (!config || !FcConfigParseAndLoadFromMemory(config.get(), reinterpret_cast<const FcChar8*>(kFolders), FcFalse) ||
      !FcConfigBuildFonts(config.get())) {
    return {};
  }
  return config;
}

// Fontconfig's best face for `asked` under `config`.
OwnedFcPattern MatchIn(FcConfig* config, const FcPattern* asked) {
  OwnedFcPattern pattern(FcPatternDuplicate(asked));
  if (!pattern || !FcConfigSubstitute(config, pattern.get(), FcMatchPattern)) return {};
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  return OwnedFcPattern(FcFontMatch(config, pattern.get(), &result));
}

// The full rules may pass over a bitmap face the folders alone would offer.
bool IsOutline(const FcPattern* pattern) {
  FcBool outline = FcFalse;
  return FcPatternGetBool(pattern, FC_OUTLINE, 0, &outline) == FcResultMatch && outline;
}

std::string FaceFileOf(const FcPattern* match, const std::string& family_name, FaceFile& found) {
  FcChar8* file = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch) {
    return "font " + Quoted(family_name) + " has no file";
  }
  found.path = AsChars(file);
  if (FcPatternGetInteger(match, FC_INDEX, 0, &found.index) != FcResultMatch) found.index = 0;
  found.monospace = IsMonospace(match);
  return "";
}

// The file fontconfig gives for `name`, or the message why there is none.
std::string FindFace(const std::string& name, FaceFile& found) {
  OwnedFcPattern asked(FcNameParse(AsFcChars(name)));
  if (!asked) return "font " + Quoted(name) + " is not a valid fontconfig name";
  FcChar8* family = nullptr;
  if (FcPatternGetString(asked.get(), FC_FAMILY, 0, &family) != FcResultMatch) {
    return "font " + Quoted(name) + " names no family";
  }
  const std::string family_name = AsChars(family);
  if (OwnedFcConfig quick = QuickConfig()) {
    OwnedFcPattern match = MatchIn(quick.get(), asked.get());
    if (match && HasFamily(match.get(), AsFcChars(family_name)) && IsOutline(match.get())) {
      return FaceFileOf(match.get(), family_name, found);
    }
  }
  OwnedFcConfig config(FcInitLoadConfigAndFonts());
  if (!config) return "fontconfig cannot load its configuration";
  OwnedFcPattern match = MatchIn(config.get(), asked.get());
  // Fontconfig always offers something; a face of another family means ours is missing.
  FcChar8* offered = nullptr;
  if (!match || !HasFamily(match.get(), AsFcChars(family_name))) {
    std::string message = "font " + Quoted(family_name) + " is not installed";
    if (match && FcPatternGetString(match.get(), FC_FAMILY, 0, &offered) == FcResultMatch) {
      message += " (fontconfig offers " + Quoted(AsChars(offered)) + ")";
    }
    return message;
  }
  return FaceFileOf(match.get(), family_name, found);
}

// A face as Wine takes it: scalable TrueType or OpenType with the tables its
// text metrics come from, and a Unicode character map.
std::string CheckFace(FT_Face face, const std::string& label) {
  if (!FT_IS_SFNT(face) || !FT_IS_SCALABLE(face) || !FT_Get_Sfnt_Table(face, FT_SFNT_OS2) ||
      !FT_Get_Sfnt_Table(face, FT_SFNT_HHEA) || !FT_Get_Sfnt_Table(face, FT_SFNT_HEAD)) {
    return "font " + label + " is not a TrueType or OpenType font";
  }
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) return "font " + label + " has no Unicode character map";
  return "";
}

// The FreeType library at run time and the drawing rule: a change to either may change the masks.
std::string DrawingVersion(FT_Library library) {
  FT_Int major = 0, minor = 0, patch = 0;
  FT_Library_Version(library, &major, &minor, &patch);
  return "freetype-" + std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch) + "-rule-" +
         std::to_string(kGlyphDrawingRule);
}

}  // namespace

std::string BuildGlyphMaskTableFromFont(const std::string& font, GlyphMaskTable& table) {
  const std::string asked = font.empty() ? std::string(kDefaultGlyphFace) : font;
  std::error_code error;
  const bool is_file = asked.find('/') != std::string::npos || std::filesystem::is_regular_file(asked, error);
  const std::string label = Quoted(asked);

  FaceFile face_file;
  if (is_file) {
    if (!std::filesystem::exists(asked, error)) return "font file " + label + " does not exist";
    face_file.path = asked;
  } else if (std::string message = FindFace(asked, face_file); !message.empty()) {
    return message;
  }

  FT_Library raw_library = nullptr;
  if (FT_Init_FreeType(&raw_library) != 0) return "FreeType cannot start";
  OwnedFtLibrary library(raw_library);
  // Only tables drawn from a face that passed every check below are kept.
  const std::string cache_key = MaskCacheKey(face_file.path, face_file.index, kGlyphPixelSize,
                                             DrawingVersion(library.get()));
  const std::filesystem::path cache_folder = MaskCacheFolder();
  const std::filesystem::path cache_file = cache_folder.empty() ? cache_folder : MaskCacheFile(cache_folder, cache_key);
  if (!cache_file.empty() && (!face_file.monospace || *face_file.monospace)) {
    if (std::optional<GlyphMaskTable> cached = ReadCachedMasks(cache_file, cache_key)) {
      for (int code = 1; code < GLYPH_CODES; ++code) table.rows[code] = cached->rows[code];
      return "";
    }
  }
  FT_Face raw_face = nullptr;
  const std::string cannot_read = "font file " + Quoted(face_file.path) + " cannot be read: it is damaged or not a font";
  if (FT_New_Face(library.get(), face_file.path.c_str(), face_file.index, &raw_face) != 0) return cannot_read;
  OwnedFtFace face(raw_face);
  if (std::string message = CheckFace(face.get(), label); !message.empty()) return message;
  if (!face_file.monospace) {
    OwnedFcPattern described(FcFreeTypeQueryFace(face.get(), AsFcChars(face_file.path), face_file.index, nullptr));
    if (!described) return cannot_read;
    face_file.monospace = IsMonospace(described.get());
  }
  if (!*face_file.monospace) return "font " + label + " is not monospace";
  if (FT_Set_Pixel_Sizes(face.get(), 0, kGlyphPixelSize) != 0) return cannot_read;

  const CellTextMetrics metrics = TextMetricsOf(face.get());
  GlyphMaskTable drawn;
  for (int code = 1; code < GLYPH_CODES; ++code) {
    const char32_t ch = CodePage1252ToUnicode(static_cast<unsigned char>(code));
    if (!DrawCharacterInCell(face.get(), metrics, ch, drawn.rows[code])) return cannot_read;
  }
  for (int code = 1; code < GLYPH_CODES; ++code) table.rows[code] = drawn.rows[code];
  // A cache that cannot be written costs the next run time, nothing else.
  if (!cache_file.empty()) WriteCachedMasks(cache_file, cache_key, drawn);
  return "";
}
