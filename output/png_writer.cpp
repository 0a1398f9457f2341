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

bool WritePng(const GreyPicture& picture, std::uint8_t* packed_row, std::string* file) {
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
  const auto width = static_cast<png_uint_32>(picture.width);
  const auto height = static_cast<png_uint_32>(picture.height);
  png_set_IHDR(png, info, width, height, packed_row ? 1 : 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const std::uint8_t* row = picture.pixels.data();
  for (png_uint_32 y = 0; y < height; ++y, row += width) {
    if (packed_row) {
      PackRow(row, picture.width, packed_row);
      png_write_row(png, packed_row);
    } else {
      png_write_row(png, row);
    }
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::optional<std::string> EncodeGreyPng(const GreyPicture& picture) {
  if (picture.width <= 0 || picture.height <= 0 ||
      std::uint64_t{static_cast<std::uint32_t>(picture.width)} * static_cast<std::uint32_t>(picture.height) !=
          picture.pixels.size()) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> packed_row;
  if (IsBlackAndWhite(picture)) packed_row.resize((static_cast<std::size_t>(picture.width) + 7) / 8);
  std::string file;
  if (!WritePng(picture, packed_row.empty() ? nullptr : packed_row.data(), &file)) return std::nullopt;
  return file;
}
