#include "engine/glyph_mask_cache_linux.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>

namespace {

constexpr std::string_view kMagic = "glyphwright glyph masks 2\n";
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

// FNV-1a: the bytes after the last whole block of four words.
std::uint64_t TailHash(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char byte : bytes) hash = (hash ^ static_cast<unsigned char>(byte)) * 1099511628211ull;
  return hash;
}

}  // namespace

std::uint64_t CacheChecksum(std::string_view bytes) {
  // Four lanes of 8 bytes side by side: a byte at a time the multiplications
  // wait on each other, and every start checks 35 KB. Each step is
  // invertible, so a change to any one word always changes the sum.
  constexpr std::uint64_t kOdd = 0x9E3779B97F4A7C15ull;
  const auto mix = [](std::uint64_t state, std::uint64_t word) {
    state = (state ^ word) * kOdd;
    return state ^ (state >> 29);
  };
  std::uint64_t lanes[4] = {1, 2, 3, 4};
  std::size_t at = 0;
  for (; at + 32 <= bytes.size(); at += 32) {
    for (int lane = 0; lane < 4; ++lane) {
      std::uint64_t word;
      std::memcpy(&word, bytes.data() + at + 8 * lane, sizeof word);
      lanes[lane] = mix(lanes[lane], word);
    }
  }
  std::uint64_t sum = mix(bytes.size(), TailHash(bytes.substr(at)));
  for (const std::uint64_t lane : lanes) sum = mix(sum, lane);
  return sum;
}

std::optional<CacheFileBytes> ReadCacheFile(const std::filesystem::path& file) {
  const Descriptor in{open(file.c_str(), O_RDONLY | O_CLOEXEC)};
  struct stat status {};
  if (in.fd < 0 || fstat(in.fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > kLargestCacheFile) {
    return std::nullopt;
  }
  // Read, not mapped: the heap pages the read touches are used again by the
  // picture's buffers once it is freed, while a mapping adds page faults.
  CacheFileBytes bytes{std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(status.st_size)),
                       static_cast<std::size_t>(status.st_size)};
  std::size_t done = 0;
  while (done < bytes.size) {
    const ssize_t got = read(in.fd, bytes.data.get() + done, bytes.size - done);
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
  unlink(temporary.c_str());  // left by a process of this number that was killed
  if (!WriteNamedTemporary(file.parent_path(), temporary, bytes)) {
    unlink(temporary.c_str());
    return false;
  }
  if (rename(temporary.c_str(), file.c_str()) == 0) return true;
  unlink(temporary.c_str());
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
  // The layout is part of the name: programs of two layouts sharing the cache
  // keep a file each instead of replacing each other's at every start.
  std::snprintf(name, sizeof name, "masks-%016llx", static_cast<unsigned long long>(CacheChecksum(Head(key))));
  return folder / name;
}

bool ReadCachedMasks(const std::filesystem::path& file, const std::string& key, GlyphMaskTable& table) {
  if (key.empty() || key.find('\n') != std::string::npos) return false;
  const std::optional<CacheFileBytes> file_bytes = ReadCacheFile(file);
  if (!file_bytes) return false;
  const std::string_view bytes = file_bytes->view();
  const std::string head = Head(key);
  if (bytes.size() != head.size() + kTableBytes + kChecksumBytes || !bytes.starts_with(head) ||
      !ChecksumAgrees(bytes)) {
    return false;
  }
  const std::string_view rows = bytes.substr(head.size(), kTableBytes);
  // Every pixel 0 or 1, in one pass the compiler vectorises (find_first_not_of
  // looks each byte up in the set: a tenth of a millisecond per start).
  unsigned char larger = 0;
  for (const char pixel : rows) larger |= static_cast<unsigned char>(pixel) & 0xFE;
  if (larger != 0) return false;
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
