#include "engine/glyph_mask_cache_linux.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace {

constexpr const char* kMagic = "glyphwright glyph masks 1\n";
constexpr std::size_t kTableBytes = std::size_t{GLYPH_CODES} * CELL_PIXELS;
constexpr std::size_t kChecksumBytes = 8;

std::uint64_t Fnv1a(const unsigned char* data, std::size_t size) {
  std::uint64_t hash = 14695981039346656037ull;
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 1099511628211ull;
  return hash;
}

std::uint64_t Fnv1a(const std::string& text) {
  return Fnv1a(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

// The bytes a cache file holds for `key` and `table`, checksum last.
std::vector<unsigned char> FileBytes(const std::string& key, const GlyphMaskTable& table) {
  const std::string head = std::string(kMagic) + key + "\n";
  std::vector<unsigned char> bytes(head.begin(), head.end());
  for (const CellMask& row : table.rows) bytes.insert(bytes.end(), row.begin(), row.end());
  const std::uint64_t checksum = Fnv1a(bytes.data(), bytes.size());
  for (std::size_t i = 0; i < kChecksumBytes; ++i) bytes.push_back(static_cast<unsigned char>(checksum >> (8 * i)));
  return bytes;
}

}  // namespace

std::string MaskCacheKey(const std::filesystem::path& font_file, int face_index, int pixel_size,
                         const std::string& drawing_version) {
  struct stat status {};
  if (stat(font_file.c_str(), &status) != 0) return "";
  // The inode and both times tell a file rewritten in place from the one the table was drawn from.
  return "font=" + font_file.string() + " index=" + std::to_string(face_index) + " pixels=" +
         std::to_string(pixel_size) + " bytes=" + std::to_string(status.st_size) + " inode=" +
         std::to_string(status.st_ino) + " mtime=" + std::to_string(status.st_mtim.tv_sec) + "." +
         std::to_string(status.st_mtim.tv_nsec) + " ctime=" + std::to_string(status.st_ctim.tv_sec) + "." +
         std::to_string(status.st_ctim.tv_nsec) + " drawing=" + drawing_version;
}

std::filesystem::path MaskCacheFolder() {
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache == '/') {
    return std::filesystem::path(cache) / "glyphwright";
  }
  if (const char* home = std::getenv("HOME"); home && *home == '/') {
    return std::filesystem::path(home) / ".cache" / "glyphwright";
  }
  return {};
}

std::filesystem::path MaskCacheFile(const std::filesystem::path& folder, const std::string& key) {
  char name[32];
  std::snprintf(name, sizeof name, "masks-%016llx", static_cast<unsigned long long>(Fnv1a(key)));
  return folder / name;
}

std::optional<GlyphMaskTable> ReadCachedMasks(const std::filesystem::path& file, const std::string& key) {
  if (key.empty() || key.find('\n') != std::string::npos) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::size_t head = std::string(kMagic).size() + key.size() + 1;
  if (bytes.size() != head + kTableBytes + kChecksumBytes) return std::nullopt;
  GlyphMaskTable table;
  const unsigned char* rows = bytes.data() + head;
  for (int code = 0; code < GLYPH_CODES; ++code) {
    for (int j = 0; j < CELL_PIXELS; ++j) {
      const unsigned char ink = rows[code * CELL_PIXELS + j];
      if (ink > 1) return std::nullopt;
      table.rows[code][j] = ink;
    }
  }
  // The key and the checksum together: the same bytes a write would make.
  if (FileBytes(key, table) != bytes) return std::nullopt;
  return table;
}

bool WriteCachedMasks(const std::filesystem::path& file, const std::string& key, const GlyphMaskTable& table) {
  if (key.empty() || key.find('\n') != std::string::npos) return false;
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) return false;
  const std::vector<unsigned char> bytes = FileBytes(key, table);
  // Unique to this process, so that two processes never write into one file.
  std::filesystem::path temporary = file;
  temporary += ".tmp-" + std::to_string(getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::filesystem::remove(temporary, error);
      return false;
    }
  }
  std::filesystem::rename(temporary, file, error);
  if (!error) return true;
  std::filesystem::remove(temporary, error);
  return false;
}
