#include "engine/glyph_mask_cache_linux.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

namespace {

constexpr std::string_view kMagic = "glyphwright glyph masks 1\n";
constexpr std::size_t kTableBytes = std::size_t{GLYPH_CODES} * CELL_PIXELS;
constexpr std::size_t kChecksumBytes = 8;
// Far more than a table or a memo takes: anything larger is not ours.
constexpr off_t kLargestCacheFile = 1 << 20;

std::string Head(const std::string& key) { return std::string(kMagic) + key + "\n"; }

void AppendChecksum(std::string& bytes) {
  const std::uint64_t checksum = CacheChecksum(bytes);
  for (std::size_t i = 0; i < kChecksumBytes; ++i) bytes.push_back(static_cast<char>(checksum >> (8 * i)));
}

bool ChecksumAgrees(std::string_view bytes) {
  if (bytes.size() < kChecksumBytes) return false;
  const std::size_t body = bytes.size() - kChecksumBytes;
  const std::uint64_t checksum = CacheChecksum(bytes.substr(0, body));
  for (std::size_t i = 0; i < kChecksumBytes; ++i) {
    if (static_cast<unsigned char>(bytes[body + i]) != static_cast<unsigned char>(checksum >> (8 * i))) return false;
  }
  return true;
}

// Closes a file descriptor when it goes.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

}  // namespace

std::uint64_t CacheChecksum(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char byte : bytes) hash = (hash ^ static_cast<unsigned char>(byte)) * 1099511628211ull;
  return hash;
}

std::optional<std::string> ReadCacheFile(const std::filesystem::path& file) {
  const Descriptor in{open(file.c_str(), O_RDONLY | O_CLOEXEC)};
  struct stat status {};
  if (in.fd < 0 || fstat(in.fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > kLargestCacheFile) {
    return std::nullopt;
  }
  std::string bytes(static_cast<std::size_t>(status.st_size), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = read(in.fd, bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;
    done += static_cast<std::size_t>(got);
  }
  return bytes;
}

bool ReplaceCacheFile(const std::filesystem::path& file, const std::string& bytes) {
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) return false;
  // Unique to this process, so that two processes never write into one file.
  std::filesystem::path temporary = file;
  temporary += ".tmp-" + std::to_string(getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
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
  std::snprintf(name, sizeof name, "masks-%016llx", static_cast<unsigned long long>(CacheChecksum(key)));
  return folder / name;
}

bool ReadCachedMasks(const std::filesystem::path& file, const std::string& key, GlyphMaskTable& table) {
  if (key.empty() || key.find('\n') != std::string::npos) return false;
  const std::optional<std::string> bytes = ReadCacheFile(file);
  const std::string head = Head(key);
  if (!bytes || bytes->size() != head.size() + kTableBytes + kChecksumBytes || !bytes->starts_with(head) ||
      !ChecksumAgrees(*bytes)) {
    return false;
  }
  const std::string_view rows = std::string_view(*bytes).substr(head.size(), kTableBytes);
  if (rows.find_first_not_of(std::string_view("\0\1", 2)) != std::string_view::npos) return false;
  for (int code = 1; code < GLYPH_CODES; ++code) {
    std::memcpy(table.rows[code].data(), rows.data() + std::size_t{CELL_PIXELS} * code, CELL_PIXELS);
  }
  return true;
}

bool WriteCachedMasks(const std::filesystem::path& file, const std::string& key, const GlyphMaskTable& table) {
  if (key.empty() || key.find('\n') != std::string::npos) return false;
  std::string bytes = Head(key);
  for (const CellMask& row : table.rows) bytes.append(reinterpret_cast<const char*>(row.data()), row.size());
  AppendChecksum(bytes);
  return ReplaceCacheFile(file, bytes);
}
