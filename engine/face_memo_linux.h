#pragma once
// What the glyph face asked for resolved to last time, kept beside the glyph
// mask cache, so that a run whose table is cached needs neither fontconfig
// nor FreeType. The memo lists every file and folder the answer depends on
// (fontconfig's configuration, font and cache folders, the FreeType library
// the masks were drawn with, this program) with its stat results when it was
// written; one that changed, appeared or went makes the memo unusable, and
// the face is found the slow way again.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// How far a file's change time may lag the clock (file times come from a
// coarse clock): a memo is unsure of changes from this long before its lookup.
inline constexpr std::chrono::milliseconds kFileClockLag{100};

struct FaceMemo {
  std::string face_file;
  int face_index = 0;
  std::string freetype_version;  // "2.12.1": it goes into the mask cache's key
  std::string freetype_file;     // the library the version was read from
  std::vector<std::string> watched;  // more paths whose stat results must not change
  // Nanoseconds since the epoch from which a change to a watched path (or the
  // library) may have raced the lookup: such a memo is not written. 0: none.
  long long unsure_from_ns = 0;
};

// The memo's key: the face asked for (`is_file`: a font file, else a
// fontconfig name) and everything in the environment that may change what it
// resolves to or how it is drawn. Nothing when no memo may be used: a
// configuration of fontconfig's chosen by the environment.
std::optional<std::string> FaceMemoKey(const std::string& asked, bool is_file);

// The file for `key` inside the cache folder.
std::filesystem::path FaceMemoFile(const std::filesystem::path& folder, const std::string& key);

// The paths every memo watches: the dynamic linker's configuration and this
// program; with `fontconfig`, the places fontconfig reads its configuration,
// fonts and caches from by default (they may not exist yet).
std::vector<std::string> BaseWatchedPaths(bool fontconfig);

// One path's stat results as text ("absent" when it cannot be stat'ed).
std::string PathStamp(const std::string& path);

// The memo stored in `file` for `key`, when it is whole and every path it
// watches is as it was; nothing otherwise.
std::optional<FaceMemo> ReadFaceMemo(const std::filesystem::path& file, const std::string& key);

// Stamps the paths `memo` watches now and writes it. False when it cannot
// (no library file, a path that a line cannot hold, a path changed since
// `unsure_from_ns`, a folder that cannot be written).
bool WriteFaceMemo(const std::filesystem::path& file, const std::string& key, const FaceMemo& memo);
