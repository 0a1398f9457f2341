// libpng reports errors by longjmp to the write structure's jump buffer. The
// function that sets it keeps no C++ object with a destructor alive; the file
// and the packed row belong to its caller. No process-wide state: pictures
// are encoded on several threads at once.
#include "output/png_writer.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace {

// libpng must never print: errors go to the recovery point, warnings nowhere.
[[noreturn]] void JumpToRecoveryPoint(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void IgnoreWarning(png_structp, png_const_charp) {}

// No exception may unwind through libpng's C frames: a failed append becomes
// a libpng error once the handler is left.
void AppendToFile(png_structp png, png_bytep data, png_size_t length) {
  auto* file = static_cast<std::string*>(png_get_io_ptr(png));
  bool appended = true;
  try {
    file->append(reinterpret_cast<const char*>(data), length);
  } catch (const std::bad_alloc&) {
    appended = false;
  }
  if (!appended) png_error(png, "out of memory");
}
void FlushNothing(png_structp) {}

bool IsBlackAndWhite(const GreyPicture& picture) {
  return std::all_of(picture.pixels.begin(), picture.pixels.end(),
                     [](std::uint8_t pixel) { return pixel == 0 || pixel == 255; });
}

// Eight pixels a byte, leftmost in the high bit, 1 for white.
void PackRow(const std::uint8_t* pixels, int width, std::uint8_t* packed) {
  std::fill_n(packed, (width + 7) / 8, std::uint8_t{0});
  for (int x = 0; x < width; ++x) {
    if (pixels[x] == 255) packed[x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
  }
}

// `row(y)` gives row y as libpng takes it for the depth and color type.
using RowAt = const std::uint8_t* (*)(void* context, png_uint_32 y);

bool WritePng(png_uint_32 width, png_uint_32 height, int depth, int color_type, RowAt row, void* context,
              std::string* file) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, JumpToRecoveryPoint, IgnoreWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  // libpng refuses pictures wider or taller than a million pixels unless told
  // otherwise; the art can be wider than that.
  png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  png_set_write_fn(png, file, AppendToFile, FlushNothing);
  png_set_IHDR(png, info, width, height, depth, color_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (png_uint_32 y = 0; y < height; ++y) png_write_row(png, row(context, y));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool HasPixelsOfSize(int width, int height, std::size_t bytes_per_pixel, std::size_t bytes) {
  return width > 0 && height > 0 &&
         std::uint64_t{static_cast<std::uint32_t>(width)} * static_cast<std::uint32_t>(height) * bytes_per_pixel ==
             bytes;
}

}  // namespace

std::optional<std::string> EncodeGreyPng(const GreyPicture& picture) {
  if (!HasPixelsOfSize(picture.width, picture.height, 1, picture.pixels.size())) return std::nullopt;
  struct Rows {
    const GreyPicture& picture;
    std::vector<std::uint8_t> packed;  // empty: 8-bit rows as they are
  } rows{picture, {}};
  if (IsBlackAndWhite(picture)) rows.packed.resize((static_cast<std::size_t>(picture.width) + 7) / 8);
  const RowAt row = [](void* context, png_uint_32 y) -> const std::uint8_t* {
    auto& rows = *static_cast<Rows*>(context);
    const std::uint8_t* pixels = rows.picture.pixels.data() + std::size_t{y} * rows.picture.width;
    if (rows.packed.empty()) return pixels;
    PackRow(pixels, rows.picture.width, rows.packed.data());
    return rows.packed.data();
  };
  std::string file;
  if (!WritePng(static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height),
                rows.packed.empty() ? 8 : 1, PNG_COLOR_TYPE_GRAY, row, &rows, &file)) {
    return std::nullopt;
  }
  return file;
}

std::optional<std::string> EncodeRgbPng(const RgbPicture& picture) {
  if (!HasPixelsOfSize(picture.width, picture.height, 3, picture.pixels.size())) return std::nullopt;
  struct Rows {
    const RgbPicture& picture;
  } rows{picture};
  const RowAt row = [](void* context, png_uint_32 y) -> const std::uint8_t* {
    const RgbPicture& picture = static_cast<Rows*>(context)->picture;
    return picture.pixels.data() + std::size_t{y} * picture.width * 3;
  };
  std::string file;
  if (!WritePng(static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
                PNG_COLOR_TYPE_RGB, row, &rows, &file)) {
    return std::nullopt;
  }
  return file;
}
