#pragma once
// Pictures the project's own decoders do not read, through the desktop's
// image library (gdk-pixbuf): Windows bitmap files, which the Windows build
// hands to the system loader, and GIF, TIFF, WebP, PNM and TGA; and the one
// image of an icon file that icon_file_linux.cpp chooses. Native build only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "imaging/color.h"

// What becomes of transparent pixels: a bitmap's fourth byte is ignored, as
// the system bitmap loader ignores it; any other picture is drawn on white.
enum class Transparency { kIgnored, kOnWhite };

struct LoadedPicture {
  int width = 0;
  int height = 0;
  std::vector<ColorRef> pixels;  // row by row, top row first
};

// Nothing when the library does not read the file as one of those formats,
// when the picture it declares is larger than can be loaded (checked before
// it is decoded), or when decoding fails.
std::optional<LoadedPicture> LoadDesktopImage(const std::string& path, Transparency transparency);

// A picture the library decoded: 8 bits a sample, red, green, blue and, when
// `channels` is 4, alpha; rows top first, `stride` bytes apart.
struct DecodedRows {
  int width = 0;
  int height = 0;
  int channels = 0;
  std::size_t stride = 0;
  const std::uint8_t* pixels = nullptr;
};

// Bytes made or chosen in memory (an icon file's one image), decoded by one
// of the library's loaders ("ico", "png") as they are handed over. The
// caller checks the size they declare first.
class DesktopImageDecoder {
 public:
  explicit DesktopImageDecoder(const char* format);
  ~DesktopImageDecoder();
  DesktopImageDecoder(const DesktopImageDecoder&) = delete;
  DesktopImageDecoder& operator=(const DesktopImageDecoder&) = delete;

  // False once the library refuses the bytes.
  bool Write(std::span<const std::uint8_t> bytes);
  // The picture, valid while the decoder lives; nothing when the bytes did
  // not make a whole one.
  std::optional<DecodedRows> Finish();

 private:
  struct Loader;
  std::unique_ptr<Loader> loader_;
};
