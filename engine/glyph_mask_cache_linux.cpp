#include "engine/glyph_mask_cache_linux.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

namespace {

constexpr std::string_view kMagic = "glyphwright glyph masks 3\n";
// Codes 1..255, a GlyphRows each.
constexpr std::size_t kTableBytes = std::size_t{kGlyphCodes - 1} * CELL_HEIGHT;
constexpr std::size_t kChecksumBytes = 8;
// Far more than a table and its key take: anything larger is not ours.
constexpr off_t kLargestCacheFile = 1 << 16;

// FNV-1a of the bytes.
std::uint64_t CacheChecksum(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char byte : bytes) hash = (hash ^ static_cast<unsigned char>(byte)) * 1099511628211ull;
  return hash;
}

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

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

// Writes `bytes` to a new file `temporary` in `folder`. The file is written
// unnamed where the file system allows it and named only once whole, so a
// process killed while writing leaves nothing behind.
bool WriteNamedTemporary(const std::filesystem::path& folder, const std::filesystem::path& temporary,
                         std::string_view bytes) {
  Descriptor unnamed{open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644)};
  if (unnamed.fd >= 0) {
    if (!WriteAll(unnamed.fd, bytes)) return false;
    const std::string self = "/proc/self/fd/" + std::to_string(unnamed.fd);
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      return close(std::exchange(unnamed.fd, -1)) == 0;
    }
    // No /proc: written again under the name.
  }
  Descriptor named{open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
  return named.fd >= 0 && WriteAll(named.fd, bytes) && close(std::exchange(named.fd, -1)) == 0;
}

// The bytes of a cache file; nothing when it cannot be read or is larger than any file the cache writes.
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

// Replaces `file` with `bytes` through a temporary file, making its folder first.
bool ReplaceCacheFile(const std::filesystem::path& file, const std::string& bytes) {
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) return false;
  // Unique to this process, so that two processes never write into one file.
  std::filesystem::path temporary = file;
  temporary += ".tmp-" + std::to_string(getpid());
  unlink(temporary.c_str());  // left by a process of this number that was killed
  if (!WriteNamedTemporary(file.parent_path(), temporary, bytes)) {
    unlink(temporary.c_str());
    return false;
  }
  if (rename(temporary.c_str(), file.c_str()) == 0) return true;
  unlink(temporary.c_str());
  return false;
}

}  // namespace

std::string MaskCacheKey(const std::filesystem::path& font_file, int face_index, int pixel_size,
                         const std::string& drawing_version) {
  struct stat status {};
  if (stat(font_file.c_str(), &status) != 0) return "";
  // The masks are a function of the face's bytes, the face index, the pixel
  // size and how they are drawn (the drawing rule, FreeType's version and the
  // properties it reads from the environment: `drawing_version`). The face's
  // bytes are stood for by its path and stat results: a file replaced has
  // another inode, one rewritten in place another change time (which, unlike
  // the modification time, no program can set), so reading the file itself is never needed.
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
  // The layout is part of the name: programs of two layouts sharing the cache
  // keep a file each instead of replacing each other's at every start.
  std::snprintf(name, sizeof name, "masks-%016llx", static_cast<unsigned long long>(CacheChecksum(Head(key))));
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
  const char* rows = bytes->data() + head.size();
  for (int code = 1; code < kGlyphCodes; ++code, rows += CELL_HEIGHT) {
    GlyphRows packed;
    std::memcpy(packed.data(), rows, CELL_HEIGHT);
    UnpackRows(packed, table.rows[code]);
  }
  return true;
}

bool WriteCachedMasks(const std::filesystem::path& file, const std::string& key, const GlyphMaskTable& table) {
  if (key.empty() || key.find('\n') != std::string::npos) return false;
  std::string bytes = Head(key);
  for (int code = 1; code < kGlyphCodes; ++code) {
    const GlyphRows packed = PackedRows(table.rows[code]);
    bytes.append(reinterpret_cast<const char*>(packed.data()), packed.size());
  }
  AppendChecksum(bytes);
  return ReplaceCacheFile(file, bytes);
}
