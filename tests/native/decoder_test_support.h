#pragma once
// Pictures written in memory with libpng and libjpeg for the decoder tests,
// temporary files, and a load through the decoder registry.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A PNG described sample by sample: `samples` holds channels x width x height
// values at the file's bit depth (palette indices for colour type 3).
struct PngPicture {
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  int color_type = 0;  // PNG_COLOR_TYPE_*
  int bit_depth = 8;
  bool interlaced = false;
  std::vector<std::uint16_t> samples;
  std::vector<Rgb> palette;
  std::vector<std::uint8_t> palette_alpha;     // tRNS for palette pictures
  std::optional<std::uint16_t> transparent_grey;  // tRNS for greyscale
  std::optional<Rgb> transparent_rgb;             // tRNS for RGB (8-bit values)
  int compression_level = 6;
};

int PngChannels(int color_type);
// Fills `samples` (and a palette for colour type 3) with varied values from `seed`.
PngPicture MakeVariedPng(std::uint32_t width, std::uint32_t height, int color_type, int bit_depth,
                         bool interlaced, unsigned seed);
Bytes EncodePng(const PngPicture& picture);
// What the picture should look like: alpha dropped, 16 bits to their high
// byte, low-depth grey widened by bit replication, palette looked up.
std::vector<Rgb> ExpectedPngPixels(const PngPicture& picture);

enum class JpegKind { Baseline, Progressive, Arithmetic };

struct JpegPicture {
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  int components = 3;          // 1 grey, 3 RGB, 4 CMYK, 2 (no known colour space)
  bool ycck = false;           // store 4 components as YCCK
  JpegKind kind = JpegKind::Baseline;
  bool full_chroma = false;    // 4:4:4 instead of libjpeg's default 4:2:0
  int quality = 90;
  int restart_rows = 0;        // restart interval in MCU rows, 0 for none
  std::vector<std::uint8_t> samples;  // components x width x height
};

JpegPicture MakeVariedJpeg(std::uint32_t width, std::uint32_t height, int components, unsigned seed);
Bytes EncodeJpeg(const JpegPicture& picture);
// libjpeg's own decode of the file (accurate integer DCT) as RGB, or as the
// raw four samples per pixel for CMYK files (`channels` tells which).
struct ReferenceDecode {
  std::uint32_t width = 0, height = 0;
  int channels = 0;
  std::vector<std::uint8_t> samples;
};
ReferenceDecode DecodeJpegReference(const Bytes& file);

// A directory of its own for each test, removed afterwards.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  std::string Write(const std::string& name, const Bytes& bytes) const;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Start-up's registration: JPEG first, then PNG.
void RegisterStandardDecoders();

// One load through the registry as the image loader does it.
struct DecodedPicture {
  std::uint32_t width = 0, height = 0;
  std::size_t stride = 0;
  std::vector<std::uint8_t> bytes;  // the whole pixel buffer, spare row included
  Rgb At(std::uint32_t x, std::uint32_t y) const;  // converts the stored blue, green, red
  std::vector<Rgb> Pixels() const;
};
std::optional<DecodedPicture> DecodeFile(const std::string& path);

std::uint32_t ReadBigEndian32(const Bytes& bytes, std::size_t at);
void WriteBigEndian32(Bytes& bytes, std::size_t at, std::uint32_t value);
// Recomputes the CRC of the PNG chunk whose length field starts at `at`.
void FixPngChunkCrc(Bytes& bytes, std::size_t at);
// Offset of the first chunk of that type (its length field), or npos.
std::size_t FindPngChunk(const Bytes& bytes, const char* type);
// Offset of the first marker 0xFF `code` in a JPEG file, or npos.
std::size_t FindJpegMarker(const Bytes& bytes, std::uint8_t code);
