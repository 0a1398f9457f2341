#include "engine/face_memo_linux.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "engine/glyph_mask_cache_linux.h"

namespace {

// Raise it with any change to how a face is found or to the layout: older memos are then ignored.
constexpr std::string_view kMagic = "glyphwright face memo 2\n";

// What fontconfig's answer, the library the dynamic linker finds and
// FreeType's drawing read from the environment.
constexpr std::array<const char*, 11> kKeyVariables = {
    "HOME",     "XDG_CONFIG_HOME", "XDG_DATA_HOME",   "XDG_CACHE_HOME", "FC_LANG",            "LC_ALL",
    "LC_CTYPE", "LANG",            "LD_LIBRARY_PATH", "LD_PRELOAD",     "FREETYPE_PROPERTIES"};

// Variables that choose fontconfig's configuration: its files are then not
// the ones a memo knows to watch.
constexpr std::array<const char*, 3> kRefusingVariables = {"FONTCONFIG_FILE", "FONTCONFIG_PATH",
                                                           "FONTCONFIG_SYSROOT"};

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string ProgramFile() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  return length > 0 && static_cast<std::size_t>(length) < sizeof path ? std::string(path, length) : "";
}

bool FitsOnALine(std::string_view text) { return text.find('\n') == std::string_view::npos; }

// The memo's last line: the checksum of everything before it.
std::string EndLine(std::uint64_t checksum) {
  char hex[24];
  std::snprintf(hex, sizeof hex, "end %016llx\n", static_cast<unsigned long long>(checksum));
  return hex;
}

void AppendChecksum(std::string& bytes) { bytes += EndLine(CacheChecksum(bytes)); }

// The memo's lines after its head, when the checksum line at its end agrees.
std::optional<std::string_view> CheckedBody(std::string_view bytes, std::string_view head) {
  constexpr std::size_t kEndLine = 4 + 16 + 1;
  if (bytes.size() < head.size() + kEndLine || !bytes.starts_with(head)) return std::nullopt;
  const std::string_view body = bytes.substr(0, bytes.size() - kEndLine);
  if (EndLine(CacheChecksum(body)) != bytes.substr(body.size())) return std::nullopt;
  return body.substr(head.size());
}

// "word rest": the first word, then the rest of the line after one space.
bool SplitWord(std::string_view line, std::string_view& word, std::string_view& rest) {
  const std::size_t space = line.find(' ');
  if (space == std::string_view::npos) return false;
  word = line.substr(0, space);
  rest = line.substr(space + 1);
  return true;
}

}  // namespace

std::optional<std::string> FaceMemoKey(const std::string& asked, bool is_file) {
  for (const char* name : kRefusingVariables) {
    if (std::getenv(name)) return std::nullopt;
  }
  std::string key = "program=" + ProgramFile() + (is_file ? " file=" : " name=") + asked;
  for (const char* name : kKeyVariables) {
    const char* value = std::getenv(name);
    key += value ? std::string(" ") + name + "=" + value : std::string(" ") + name + " unset";
  }
  if (!FitsOnALine(key)) return std::nullopt;
  return key;
}

std::filesystem::path FaceMemoFile(const std::filesystem::path& folder, const std::string& key) {
  char name[32];
  // The layout is part of the name, as for the tables.
  const std::string head = std::string(kMagic) + key;
  std::snprintf(name, sizeof name, "face-%016llx", static_cast<unsigned long long>(CacheChecksum(head)));
  return folder / name;
}

std::vector<std::string> BaseWatchedPaths(bool fontconfig) {
  // The library the masks were drawn with is watched by its file; these say
  // whether the linker would still find that one.
  std::vector<std::string> paths = {"/etc/ld.so.cache", "/etc/ld.so.preload", "/proc/self/exe"};
  if (!fontconfig) return paths;
  const std::string home = Variable("HOME");
  const auto xdg = [&](const char* name, const char* below_home) {
    const std::string value = Variable(name);
    return !value.empty() ? value : home.empty() ? "" : home + below_home;
  };
  const std::string config_home = xdg("XDG_CONFIG_HOME", "/.config");
  const std::string data_home = xdg("XDG_DATA_HOME", "/.local/share");
  const std::string cache_home = xdg("XDG_CACHE_HOME", "/.cache");
  for (const char* path : {"/etc/fonts", "/etc/fonts/fonts.conf", "/etc/fonts/conf.d", "/etc/fonts/local.conf",
                           "/usr/share/fonts", "/usr/local/share/fonts", "/var/cache/fontconfig"}) {
    paths.emplace_back(path);
  }
  if (!config_home.empty()) {
    for (const char* below : {"/fontconfig", "/fontconfig/fonts.conf", "/fontconfig/conf.d"}) {
      paths.push_back(config_home + below);
    }
  }
  if (!data_home.empty()) paths.push_back(data_home + "/fonts");
  if (!cache_home.empty()) paths.push_back(cache_home + "/fontconfig");
  if (!home.empty()) {
    for (const char* below : {"/.fonts.conf", "/.fonts.conf.d", "/.fonts", "/.fontconfig"}) {
      paths.push_back(home + below);
    }
  }
  return paths;
}

std::string PathStamp(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return "absent";
  // Both times to the nanosecond with the inode and size: a file replaced or
  // rewritten in place, or a folder whose entries changed.
  using Number = unsigned long long;
  std::string stamp;
  for (const Number value : {Number(status.st_dev), Number(status.st_ino), Number(status.st_mode),
                             Number(status.st_size), Number(status.st_mtim.tv_sec), Number(status.st_mtim.tv_nsec),
                             Number(status.st_ctim.tv_sec), Number(status.st_ctim.tv_nsec)}) {
    if (!stamp.empty()) stamp += ':';
    stamp += std::to_string(value);
  }
  return stamp;
}

std::optional<FaceMemo> ReadFaceMemo(const std::filesystem::path& file, const std::string& key) {
  if (!FitsOnALine(key)) return std::nullopt;
  const std::optional<CacheFileBytes> bytes = ReadCacheFile(file);
  if (!bytes) return std::nullopt;
  const std::string head = std::string(kMagic) + key + "\n";
  const std::optional<std::string_view> body = CheckedBody(bytes->view(), head);
  if (!body) return std::nullopt;
  FaceMemo memo;
  bool has_face = false;
  bool has_version = false;
  std::string_view rest = *body;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    std::string_view word, value;
    if (!SplitWord(line, word, value)) return std::nullopt;
    if (word == "face") {
      std::string_view index, path;
      if (!SplitWord(value, index, path) || path.empty()) return std::nullopt;
      const auto [at, error] = std::from_chars(index.data(), index.data() + index.size(), memo.face_index);
      if (error != std::errc() || at != index.data() + index.size()) return std::nullopt;
      memo.face_file = path;
      has_face = true;
    } else if (word == "freetype") {
      // The version the library had, its stamp then, its file.
      std::string_view version, stamp, path;
      if (!SplitWord(value, version, value) || !SplitWord(value, stamp, path) || version.empty() || path.empty()) {
        return std::nullopt;
      }
      memo.freetype_version = version;
      memo.freetype_file = path;
      if (PathStamp(memo.freetype_file) != stamp) return std::nullopt;
      has_version = true;
    } else if (word == "watch") {
      std::string_view stamp, path;
      if (!SplitWord(value, stamp, path) || path.empty()) return std::nullopt;
      const std::string watched(path);
      if (PathStamp(watched) != stamp) return std::nullopt;
      memo.watched.push_back(watched);
    } else {
      return std::nullopt;
    }
  }
  if (!has_face || !has_version) return std::nullopt;
  return memo;
}

namespace {

// The path's inode changed (written, replaced, an entry added) at or after
// `from_ns`; a path that is absent has no change to race with.
bool ChangedSince(const std::string& path, long long from_ns) {
  struct stat status {};
  if (from_ns == 0 || stat(path.c_str(), &status) != 0) return false;
  return status.st_ctim.tv_sec * 1'000'000'000LL + status.st_ctim.tv_nsec >= from_ns;
}

}  // namespace

bool WriteFaceMemo(const std::filesystem::path& file, const std::string& key, const FaceMemo& memo) {
  std::vector<std::string> watched = memo.watched;
  std::sort(watched.begin(), watched.end());
  watched.erase(std::unique(watched.begin(), watched.end()), watched.end());
  const auto one_word = [](const std::string& text) {
    return !text.empty() && text.find_first_of(" \n") == std::string::npos;
  };
  if (!FitsOnALine(key) || !FitsOnALine(memo.face_file) || memo.face_file.empty() ||
      !one_word(memo.freetype_version) || !FitsOnALine(memo.freetype_file) || memo.freetype_file.empty()) {
    return false;
  }
  // A library that cannot be stat'ed cannot be told from another one.
  const std::string library_stamp = PathStamp(memo.freetype_file);
  if (library_stamp == "absent" || ChangedSince(memo.freetype_file, memo.unsure_from_ns)) return false;
  std::string bytes = std::string(kMagic) + key + "\n";
  bytes += "face " + std::to_string(memo.face_index) + " " + memo.face_file + "\n";
  bytes += "freetype " + memo.freetype_version + " " + library_stamp + " " + memo.freetype_file + "\n";
  for (const std::string& path : watched) {
    // A change during the lookup: the answer may predate the stamp.
    if (path.empty() || !FitsOnALine(path) || ChangedSince(path, memo.unsure_from_ns)) return false;
    bytes += "watch " + PathStamp(path) + " " + path + "\n";
  }
  AppendChecksum(bytes);
  return ReplaceCacheFile(file, bytes);
}
