// Finds the glyph face and checks that the masks can be drawn from it; the
// drawing itself follows Wine's rule (bilevel_glyph_linux.cpp). A face whose
// table is cached under its file is not drawn again.
#include "engine/glyph_face_linux.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "engine/bilevel_glyph_linux.h"
#include "engine/code_page_1252.h"
#include "engine/font_libraries_linux.h"
#include "engine/glyph_mask_cache_linux.h"

namespace {

// Owners of what the libraries hand out, freed through the same libraries.
struct FtLibraryDeleter {
  const FreetypeFunctions* ft;
  void operator()(FT_Library library) const { ft->FT_Done_FreeType(library); }
};
struct FtFaceDeleter {
  const FreetypeFunctions* ft;
  void operator()(FT_Face face) const { ft->FT_Done_Face(face); }
};
struct FcConfigDeleter {
  const FontconfigFunctions* fc;
  void operator()(FcConfig* config) const { fc->FcConfigDestroy(config); }
};
struct FcPatternDeleter {
  const FontconfigFunctions* fc;
  void operator()(FcPattern* pattern) const { fc->FcPatternDestroy(pattern); }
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

bool IsMonospace(const FontconfigFunctions& fc, const FcPattern* pattern) {
  int spacing = FC_PROPORTIONAL;
  // Mono and charcell faces; "dual" ones mix in double-width glyphs.
  return fc.FcPatternGetInteger(pattern, FC_SPACING, 0, &spacing) == FcResultMatch && spacing >= FC_MONO;
}

bool HasFamily(const FontconfigFunctions& fc, const FcPattern* pattern, const FcChar8* family) {
  FcChar8* candidate = nullptr;
  for (int i = 0; fc.FcPatternGetString(pattern, FC_FAMILY, i, &candidate) == FcResultMatch; ++i) {
    if (fc.FcStrCmpIgnoreCase(candidate, family) == 0) return true;
  }
  return false;
}

// The system's font folders and fontconfig's caches of them, without the
// rules of /etc/fonts/conf.d: parsing those costs several times more CPU than
// the rest of a small picture. Nothing when the user chose a configuration.
OwnedFcConfig QuickConfig(const FontconfigFunctions& fc) {
  OwnedFcConfig none(nullptr, {&fc});
  if (std::getenv("FONTCONFIG_FILE") || std::getenv("FONTCONFIG_PATH") || std::getenv("FONTCONFIG_SYSROOT")) {
    return none;
  }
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
  OwnedFcConfig config(fc.FcConfigCreate(), {&fc});
  if (!config ||
      !fc.FcConfigParseAndLoadFromMemory(config.get(), reinterpret_cast<const FcChar8*>(kFolders), FcFalse) ||
      !fc.FcConfigBuildFonts(config.get())) {
    return none;
  }
  return config;
}

// Fontconfig's best face for `asked` under `config`.
OwnedFcPattern MatchIn(const FontconfigFunctions& fc, FcConfig* config, const FcPattern* asked) {
  OwnedFcPattern none(nullptr, {&fc});
  OwnedFcPattern pattern(fc.FcPatternDuplicate(asked), {&fc});
  if (!pattern || !fc.FcConfigSubstitute(config, pattern.get(), FcMatchPattern)) return none;
  fc.FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  return OwnedFcPattern(fc.FcFontMatch(config, pattern.get(), &result), {&fc});
}

// The full rules may pass over a bitmap face the folders alone would offer.
bool IsOutline(const FontconfigFunctions& fc, const FcPattern* pattern) {
  FcBool outline = FcFalse;
  return fc.FcPatternGetBool(pattern, FC_OUTLINE, 0, &outline) == FcResultMatch && outline;
}

std::string FaceFileOf(const FontconfigFunctions& fc, const FcPattern* match, const std::string& family_name,
                       FaceFile& found) {
  FcChar8* file = nullptr;
  if (fc.FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch) {
    return "font " + Quoted(family_name) + " has no file";
  }
  found.path = AsChars(file);
  if (fc.FcPatternGetInteger(match, FC_INDEX, 0, &found.index) != FcResultMatch) found.index = 0;
  found.monospace = IsMonospace(fc, match);
  return "";
}

// The file fontconfig gives for `name`, or the message why there is none.
std::string FindFace(const FontconfigFunctions& fc, const std::string& name, FaceFile& found) {
  OwnedFcPattern asked(fc.FcNameParse(AsFcChars(name)), {&fc});
  if (!asked) return "font " + Quoted(name) + " is not a valid fontconfig name";
  FcChar8* family = nullptr;
  if (fc.FcPatternGetString(asked.get(), FC_FAMILY, 0, &family) != FcResultMatch) {
    return "font " + Quoted(name) + " names no family";
  }
  const std::string family_name = AsChars(family);
  if (OwnedFcConfig quick = QuickConfig(fc)) {
    OwnedFcPattern match = MatchIn(fc, quick.get(), asked.get());
    if (match && HasFamily(fc, match.get(), AsFcChars(family_name)) && IsOutline(fc, match.get())) {
      return FaceFileOf(fc, match.get(), family_name, found);
    }
  }
  OwnedFcConfig config(fc.FcInitLoadConfigAndFonts(), {&fc});
  if (!config) return "fontconfig cannot load its configuration";
  OwnedFcPattern match = MatchIn(fc, config.get(), asked.get());
  // Fontconfig always offers something; a face of another family means ours is missing.
  FcChar8* offered = nullptr;
  if (!match || !HasFamily(fc, match.get(), AsFcChars(family_name))) {
    std::string message = "font " + Quoted(family_name) + " is not installed";
    if (match && fc.FcPatternGetString(match.get(), FC_FAMILY, 0, &offered) == FcResultMatch) {
      message += " (fontconfig offers " + Quoted(AsChars(offered)) + ")";
    }
    return message;
  }
  return FaceFileOf(fc, match.get(), family_name, found);
}

// A face as Wine takes it: scalable TrueType or OpenType with the tables its
// text metrics come from, and a Unicode character map.
std::string CheckFace(const FreetypeFunctions& ft, FT_Face face, const std::string& label) {
  if (!FT_IS_SFNT(face) || !FT_IS_SCALABLE(face) || !ft.FT_Get_Sfnt_Table(face, FT_SFNT_OS2) ||
      !ft.FT_Get_Sfnt_Table(face, FT_SFNT_HHEA) || !ft.FT_Get_Sfnt_Table(face, FT_SFNT_HEAD)) {
    return "font " + label + " is not a TrueType or OpenType font";
  }
  if (ft.FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) return "font " + label + " has no Unicode character map";
  return "";
}

std::string FreetypeVersion(const FreetypeFunctions& ft, FT_Library library) {
  FT_Int major = 0, minor = 0, patch = 0;
  ft.FT_Library_Version(library, &major, &minor, &patch);
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

// The FreeType library at run time and the drawing rule: a change to either
// may change the masks, and so may the properties FreeType reads from the
// environment (its hinting engine, for one).
std::string DrawingVersion(const std::string& freetype_version) {
  std::string version = "freetype-" + freetype_version + "-rule-" + std::to_string(kGlyphDrawingRule);
  if (const char* properties = std::getenv("FREETYPE_PROPERTIES")) version += "-properties-" + std::string(properties);
  return version;
}


// Where `font` lives: a file given by path, or fontconfig's match for a name.
std::string LocateFace(const std::string& font, FaceFile& face_file, const FontconfigFunctions*& fc) {
  std::error_code error;
  const bool is_file = font.find('/') != std::string::npos || std::filesystem::is_regular_file(font, error);
  if (is_file) {
    if (!std::filesystem::exists(font, error)) return "font file " + Quoted(font) + " does not exist";
    face_file.path = font;
    return "";
  }
  std::string message;
  fc = Fontconfig(message);
  if (!fc) return message;
  return FindFace(*fc, font, face_file);
}

// Opens the located face and checks that the masks can be drawn from it.
std::string LoadFace(const FreetypeFunctions& ft, FT_Library library, const std::string& font, FaceFile& face_file,
                     const FontconfigFunctions*& fc, OwnedFtFace& face) {
  const std::string label = Quoted(font);
  std::string message;
  FT_Face raw_face = nullptr;
  const std::string cannot_read =
      "font file " + Quoted(face_file.path) + " cannot be read: it is damaged or not a font";
  if (ft.FT_New_Face(library, face_file.path.c_str(), face_file.index, &raw_face) != 0) return cannot_read;
  face.reset(raw_face);
  if (message = CheckFace(ft, face.get(), label); !message.empty()) return message;
  if (!face_file.monospace) {
    if (!fc) fc = Fontconfig(message);
    if (!fc) return message;
    OwnedFcPattern described(fc->FcFreeTypeQueryFace(face.get(), AsFcChars(face_file.path), face_file.index, nullptr),
                             {fc});
    if (!described) return cannot_read;
    face_file.monospace = IsMonospace(*fc, described.get());
  }
  if (!*face_file.monospace) return "font " + label + " is not monospace";
  if (ft.FT_Set_Pixel_Sizes(face.get(), 0, kGlyphPixelSize) != 0) return cannot_read;
  return "";
}

// A located face and a FreeType library to draw it: what both ways of
// drawing start from.
struct FaceStart {
  FaceFile face_file;
  const FontconfigFunctions* fc = nullptr;
  const FreetypeFunctions* ft = nullptr;
  OwnedFtLibrary library{nullptr, {nullptr}};
};

std::string StartFace(const std::string& font, FaceStart& start) {
  std::string message = LocateFace(font, start.face_file, start.fc);
  if (!message.empty()) return message;
  start.ft = Freetype(message);
  if (!start.ft) return message;
  FT_Library raw_library = nullptr;
  if (start.ft->FT_Init_FreeType(&raw_library) != 0) return "FreeType cannot start";
  start.library = OwnedFtLibrary(raw_library, {start.ft});
  return "";
}

}  // namespace

std::string BuildGlyphMaskTableFromFont(const std::string& font, GlyphMaskTable& table, MaskCache cache) {
  FaceStart start;
  std::string message = StartFace(font, start);
  if (!message.empty()) return message;
  auto& [face_file, fc, ft, library] = start;

  // Only tables drawn from a face that passed every check of LoadFace are
  // kept, so a cached table stands for a face that passed them.
  const std::string cache_key = MaskCacheKey(face_file.path, face_file.index, kGlyphPixelSize,
                                             DrawingVersion(FreetypeVersion(*ft, library.get())));
  const std::filesystem::path cache_folder = cache == MaskCache::kUse ? MaskCacheFolder() : std::filesystem::path();
  const std::filesystem::path cache_file = cache_folder.empty() ? cache_folder : MaskCacheFile(cache_folder, cache_key);
  if (!cache_file.empty() && (!face_file.monospace || *face_file.monospace) &&
      ReadCachedMasks(cache_file, cache_key, table)) {
    return "";
  }
  OwnedFtFace face(nullptr, {ft});
  if (message = LoadFace(*ft, library.get(), font, face_file, fc, face); !message.empty()) return message;

  const CellTextMetrics metrics = TextMetricsOf(*ft, face.get());
  GlyphMaskTable drawn;
  for (int code = 1; code < kGlyphCodes; ++code) {
    const char32_t ch = CodePage1252ToUnicode(static_cast<unsigned char>(code));
    if (!DrawCharacterInCell(*ft, face.get(), metrics, ch, drawn.rows[code])) {
      return "font file " + Quoted(face_file.path) + " cannot be read: it is damaged or not a font";
    }
  }
  for (int code = 1; code < kGlyphCodes; ++code) table.rows[code] = drawn.rows[code];
  // A cache that cannot be written costs the next run the drawing, nothing else.
  if (!cache_file.empty()) WriteCachedMasks(cache_file, cache_key, drawn);
  return "";
}

std::string DrawCharactersFromFont(const std::string& font, std::span<const char32_t> characters,
                                   std::vector<std::optional<CellMask>>& masks) {
  masks.assign(characters.size(), std::nullopt);
  if (characters.empty()) return "";
  FaceStart start;
  std::string message = StartFace(font, start);
  if (!message.empty()) return message;
  auto& [face_file, fc, ft, library] = start;
  OwnedFtFace face(nullptr, {ft});
  if (message = LoadFace(*ft, library.get(), font, face_file, fc, face); !message.empty()) return message;
  const CellTextMetrics metrics = TextMetricsOf(*ft, face.get());
  for (std::size_t i = 0; i < characters.size(); ++i) {
    if (ft->FT_Get_Char_Index(face.get(), characters[i]) == 0) continue;
    CellMask mask{};
    if (!DrawCharacterInCell(*ft, face.get(), metrics, characters[i], mask)) {
      return "font file " + Quoted(face_file.path) + " cannot be read: it is damaged or not a font";
    }
    masks[i] = mask;
  }
  return "";
}
