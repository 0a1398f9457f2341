#pragma once
// The glyph mask tables of faces chosen with --font, kept on disk between
// runs as bit rows (13 bytes a glyph): drawing 255 glyphs costs more CPU than
// the rest of converting a small picture. A file holds one table under the
// key it was made for and a checksum; a file that does not match in every
// byte is ignored (and later replaced).
#include <filesystem>
#include <string>

#include "engine/glyph_mask_table.h"

// Everything the table depends on, as one line of text; "" when the face file
// cannot be stat'ed.
std::string MaskCacheKey(const std::filesystem::path& font_file, int face_index, int pixel_size,
                         const std::string& drawing_version);

// The folder of the cache: $XDG_CACHE_HOME/glyphwright, else ~/.cache/glyphwright; empty when neither is set.
std::filesystem::path MaskCacheFolder();

// The file for `key` inside `folder`.
std::filesystem::path MaskCacheFile(const std::filesystem::path& folder, const std::string& key);

// Copies rows 1..255 of the table stored in `file` for `key` into `table`.
// False, and `table` untouched, when the file is missing, was made for
// another key, or is damaged in any way.
bool ReadCachedMasks(const std::filesystem::path& file, const std::string& key, GlyphMaskTable& table);

// Writes the whole file under a temporary name, then renames it: readers see
// the old file or the new one, never part of one. False when it cannot.
bool WriteCachedMasks(const std::filesystem::path& file, const std::string& key, const GlyphMaskTable& table);
