// PNG files through libpng, reduced to opaque 8-bit blue, green, red: alpha and
// tRNS are dropped, not blended; 16-bit samples keep their high byte; gamma and
// color-space chunks change nothing.
//
// libpng reports errors by longjmp to the read structure's jump buffer. The
// functions that set it keep no C++ object with a destructor alive, and what
// must survive the jump lives in the thread's PngReadState.
#include "imaging/png_decoder.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <optional>

#include "imaging/decoder_registry.h"
#include "imaging/image_decoder.h"
#include "imaging/pixel_buffer.h"

namespace {

struct PngReadState {
  png_structp png = nullptr;
  png_infop info = nullptr;
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bit_depth = 0;
  int color_type = 0;
  std::uint32_t rows_done = 0;  // survives the jump: rows complete in the band
};

// One load at a time per thread: threads may load pictures side by side.
thread_local PngReadState read_state;

// libpng must never print: errors go to the recovery point, warnings nowhere.
[[noreturn]] void JumpToRecoveryPoint(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void IgnoreWarning(png_structp, png_const_charp) {}

void ReleasePngState() {
  if (read_state.png) {
    png_destroy_read_struct(&read_state.png, read_state.info ? &read_state.info : nullptr, nullptr);
  }
  read_state = PngReadState{};
}

bool ProbePngFile(std::FILE* file, const DecodeReduction& /*reduction*/) {
  ReleasePngState();
  png_byte signature[8];
  if (std::fread(signature, 1, sizeof signature, file) != sizeof signature) return false;
  if (png_sig_cmp(signature, 0, sizeof signature) != 0) return false;

  read_state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, JumpToRecoveryPoint, IgnoreWarning);
  if (!read_state.png) return false;
  if (setjmp(png_jmpbuf(read_state.png))) {
    ReleasePngState();
    return false;
  }
  // Larger pictures cannot be loaded anyway; refusing them here also bounds
  // libpng's own row buffers.
  png_set_user_limits(read_state.png, kMaxImageSide, kMaxImageSide);
  // Every ancillary chunk but tRNS is skipped unread: none changes a pixel
  // here, and libpng reads text, palette-suggestion, calibration and EXIF
  // chunks into a buffer of the size the chunk declares. Its size check is
  // only a warning, so a 57-byte file declaring a gigabyte of text had it
  // allocate and clear a gigabyte before finding that the file ends.
  png_set_keep_unknown_chunks(read_state.png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_init_io(read_state.png, file);
  png_set_sig_bytes(read_state.png, sizeof signature);
  read_state.info = png_create_info_struct(read_state.png);
  if (!read_state.info) {
    ReleasePngState();
    return false;
  }
  png_read_info(read_state.png, read_state.info);
  png_get_IHDR(read_state.png, read_state.info, &read_state.width, &read_state.height, &read_state.bit_depth,
               &read_state.color_type, nullptr, nullptr, nullptr);
  // A picture too large to load is not taken: nothing is allocated for it.
  if (!PixelBufferSize(read_state.width, read_state.height)) {
    ReleasePngState();
    return false;
  }
  return true;
}

// Everything arrives as 8-bit blue, green, red whatever the color type; libpng
// applies these in its own fixed order.
void RequestTransformations() {
  png_structp png = read_state.png;
  switch (read_state.color_type) {
    case PNG_COLOR_TYPE_PALETTE:
      png_set_palette_to_rgb(png);
      png_set_strip_alpha(png);  // a tRNS chunk would otherwise add alpha
      break;
    case PNG_COLOR_TYPE_GRAY:
      if (read_state.bit_depth < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
        png_set_gray_to_rgb(png);
        if (png_get_valid(png, read_state.info, PNG_INFO_tRNS)) png_set_strip_alpha(png);
      } else {
        png_set_gray_to_rgb(png);
      }
      break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      png_set_gray_to_rgb(png);
      png_set_strip_alpha(png);
      break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      png_set_strip_alpha(png);
      break;
    default:  // PNG_COLOR_TYPE_RGB
      break;
  }
  if (read_state.bit_depth == 16) png_set_strip_16(png);
  png_set_bgr(png);
}

// Decodes into the band directly: each row once for a plain picture, or every
// pass of an interlaced one into a band that holds the whole picture.
void DecodePngIntoBand(const RowBand& band) {
  read_state.rows_done = 0;
  if (setjmp(png_jmpbuf(read_state.png))) {
    // Damaged image data: the rows written so far stay. libpng writes a row
    // before it finishes it, and finishing the last row reads the rest of the
    // image data, so a bad CRC there comes after the row is complete: its
    // row counter has then moved past it.
    if (png_get_interlace_type(read_state.png, read_state.info) == PNG_INTERLACE_NONE) {
      const png_uint_32 written = std::min(png_get_current_row_number(read_state.png), read_state.height);
      while (read_state.rows_done < written) CompleteBandRow(band, ++read_state.rows_done);
    }
    FinishRowBand(band, read_state.rows_done);
    ReleasePngState();
    return;
  }
  RequestTransformations();
  // Each interlace pass puts its pixels at their final places and leaves the
  // others untouched, so the picture is complete after the last pass.
  const int passes = png_set_interlace_handling(read_state.png);
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < read_state.height; ++y) {
      png_bytep row = BandRow(band, y);
      png_read_rows(read_state.png, &row, nullptr, 1);
      if (pass == passes - 1) CompleteBandRow(band, ++read_state.rows_done);
    }
  }
  FinishRowBand(band, read_state.rows_done);
  // The chunks after the image data are of no interest.
  ReleasePngState();
}

bool DecodePngRowBands(const RowBand& band) {
  if (!read_state.png) return true;
  if (!band.deliver || png_get_interlace_type(read_state.png, read_state.info) == PNG_INTERLACE_NONE) {
    DecodePngIntoBand(band);
    return true;
  }
  // Interlace passes come back to every row, so the whole picture is decoded
  // first (rows a damaged file never reaches stay white) and then handed on
  // band by band.
  std::optional<PixelBuffer> whole = PixelBuffer::Allocate(read_state.width, read_state.height);
  if (!whole) {
    ReleasePngState();
    return false;
  }
  const std::uint32_t height = read_state.height;
  const std::size_t row_bytes = std::size_t{3} * read_state.width;
  DecodePngIntoBand(RowBand{whole->data(), whole->stride(), height, {}});
  for (std::uint32_t y = 0; y < height; ++y) {
    std::memcpy(BandRow(band, y), whole->data() + y * whole->stride(), row_bytes);
    CompleteBandRow(band, y + 1);
  }
  FinishRowBand(band, height);
  return true;
}

void DecodePngRows(std::uint8_t* buffer, std::size_t stride) {
  DecodePngRowBands(RowBand{buffer, stride, read_state.height, {}});
}

std::uint32_t PngWidth() { return read_state.width; }
std::uint32_t PngHeight() { return read_state.height; }

const ImageDecoder kPngDecoder{ProbePngFile, DecodePngRows,   PngWidth,
                               PngHeight,    ReleasePngState, DecodePngRowBands};

}  // namespace

void RegisterPngDecoder() { RegisterImageDecoder(kPngDecoder); }
