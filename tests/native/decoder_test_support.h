/*
 * A test describes a picture as plain samples, encodes it to bytes, patches those bytes if it
 * needs a damaged file, writes them to a scratch directory and loads the file through the
 * registry. PNG is lossless, so the expected pixels are computed from the same samples; JPEG is
 * not, so its yardstick is a second decode made directly with libjpeg. The generators are seeded,
 * so equal arguments give equal pictures. Decoders have to be registered before a load, and
 * DecodeFile follows a successful find with either a run or an abandon.
 */
#pragma once
// Pictures written in memory with libpng and libjpeg for the decoder tests,
// temporary files, and a load through the decoder registry. Header-only and
// portable: the native and the Windows tests both use it.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>

#include <jpeglib.h>

#include "imaging/decoder_registry.h"
#include "imaging/jpeg_decoder.h"
#include "imaging/pixel_buffer.h"
#include "imaging/png_decoder.h"
#include "tests/support/whole_picture_decode.h"

using Bytes = std::vector<std::uint8_t>;

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A PNG described sample by sample: `samples` holds channels x width x height
// values at the file's bit depth (palette indices for color type 3).
struct PngPicture {
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  int color_type = 0;  // PNG_COLOR_TYPE_*
  int bit_depth = 8;
  bool interlaced = false;
  // PackRow and ExpectedPngPixels index this without a bounds check, so it must hold the full
  // count: a 5 x 2 RGB picture needs 30 values, at 16 bits too.
  std::vector<std::uint16_t> samples;
  // Indices must stay below its size, because ExpectedPngPixels looks them up unchecked. EncodePng
  // writes a PLTE chunk whenever this is not empty.
  std::vector<Rgb> palette;
  // At most one tRNS source is written: EncodePng takes this one first, then the grey value, then
  // the RGB value.
  std::vector<std::uint8_t> palette_alpha;     // tRNS for palette pictures
  // Given at the file's own bit depth and written unscaled.
  std::optional<std::uint16_t> transparent_grey;  // tRNS for greyscale
  std::optional<Rgb> transparent_rgb;             // tRNS for RGB (8-bit values)
  int compression_level = 6;
};

inline int PngChannels(int color_type);
// Fills `samples` (and a palette for color type 3) with varied values from `seed`.
inline PngPicture MakeVariedPng(std::uint32_t width, std::uint32_t height, int color_type, int bit_depth,
                         bool interlaced, unsigned seed);
inline Bytes EncodePng(const PngPicture& picture);
// What the picture should look like: alpha dropped, 16 bits to their high
// byte, low-depth grey widened by bit replication, palette looked up.
inline std::vector<Rgb> ExpectedPngPixels(const PngPicture& picture);

// EncodeJpeg tests for the last two; Baseline leaves libjpeg's defaults as they are.
enum class JpegKind { Baseline, Progressive, Arithmetic };

struct JpegPicture {
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  int components = 3;          // 1 grey, 3 RGB, 4 CMYK, 2 (no known color space)
  // EncodeJpeg declares four-component input as CMYK, which libjpeg can convert to YCCK, so this
  // belongs with components = 4.
  bool ycck = false;           // store 4 components as YCCK
  JpegKind kind = JpegKind::Baseline;
  bool full_chroma = false;    // 4:4:4 instead of libjpeg's default 4:2:0
  int quality = 90;
  int restart_rows = 0;        // restart interval in MCU rows, 0 for none
  std::vector<std::uint8_t> samples;  // components x width x height
};

inline JpegPicture MakeVariedJpeg(std::uint32_t width, std::uint32_t height, int components, unsigned seed);
inline Bytes EncodeJpeg(const JpegPicture& picture);
// libjpeg's own decode of the file (accurate integer DCT) as RGB, or as the
// raw four samples per pixel for CMYK files (`channels` tells which).
struct ReferenceDecode {
  // A size of 0 x 0 with no samples means that libjpeg gave up on the file; there is no separate
  // flag.
  std::uint32_t width = 0, height = 0;
  int channels = 0;
  std::vector<std::uint8_t> samples;
};
inline ReferenceDecode DecodeJpegReference(const Bytes& file);

// A directory of its own for each test, removed afterwards.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  // A copy would remove the same directory as the original, possibly while the original is still
  // in use.
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  std::string Write(const std::string& name, const Bytes& bytes) const;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Start-up's registration: JPEG first, then PNG.
inline void RegisterStandardDecoders();

// One load through the registry as the image loader does it.
struct DecodedPicture {
  std::uint32_t width = 0, height = 0;
  // Bytes from one row to the next. At steps by this and not by 3 x width, so padding at a row's
  // end is skipped.
  std::size_t stride = 0;
  std::vector<std::uint8_t> bytes;  // the whole pixel buffer, spare row included
  Rgb At(std::uint32_t x, std::uint32_t y) const;  // converts the stored blue, green, red
  std::vector<Rgb> Pixels() const;
};
inline std::optional<DecodedPicture> DecodeFile(const std::string& path);

inline std::uint32_t ReadBigEndian32(const Bytes& bytes, std::size_t at);
inline void WriteBigEndian32(Bytes& bytes, std::size_t at, std::uint32_t value);
// Recomputes the CRC of the PNG chunk whose length field starts at `at`.
inline void FixPngChunkCrc(Bytes& bytes, std::size_t at);
// Offset of the first chunk of that type (its length field), or npos.
inline std::size_t FindPngChunk(const Bytes& bytes, const char* type);
// Offset of the first marker 0xFF `code` in a JPEG file, or npos.
inline std::size_t FindJpegMarker(const Bytes& bytes, std::uint8_t code);

namespace decoder_test_detail {

inline std::uint16_t MaxSample(int bit_depth) { return static_cast<std::uint16_t>((1u << bit_depth) - 1u); }

// For low depths, scaling by 255 / max equals bit replication, because 1, 3 and 15 divide 255: the
// 4-bit sample 9 gives 9 * 255 / 15 = 153, which is 0x99. An 8-bit sample stays as it is, and 16
// bits are cut, not rounded, so 0x12FF gives 0x12.
inline std::uint8_t To8Bits(std::uint16_t sample, int bit_depth) {
  if (bit_depth == 16) return static_cast<std::uint8_t>(sample >> 8);
  return static_cast<std::uint8_t>(sample * 255u / MaxSample(bit_depth));
}

inline void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
  // This is the vector whose address EncodePng passed to png_set_write_fn. libpng delivers the
  // file in pieces, so each call appends.
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

inline Bytes PackRow(const PngPicture& picture, std::uint32_t y) {
  const int channels = PngChannels(picture.color_type);
  const std::size_t values = std::size_t{picture.width} * channels;
  const std::uint16_t* samples = picture.samples.data() + y * values;
  Bytes row;
  if (picture.bit_depth == 16) {
    // PNG stores 16-bit samples with the high byte first, whatever the machine's own byte order.
    for (std::size_t i = 0; i < values; ++i) {
      row.push_back(static_cast<std::uint8_t>(samples[i] >> 8));
      row.push_back(static_cast<std::uint8_t>(samples[i] & 0xFF));
    }
  } else if (picture.bit_depth == 8) {
    for (std::size_t i = 0; i < values; ++i) row.push_back(static_cast<std::uint8_t>(samples[i]));
  } else {
    const int per_byte = 8 / picture.bit_depth;
    // Rounded up to whole bytes: five 2-bit samples need (5 + 3) / 4 = 2 bytes. The zero fill
    // matters, since the samples are ORed in and unused low bits stay 0.
    row.assign((values + per_byte - 1) / per_byte, 0);
    for (std::size_t i = 0; i < values; ++i) {
      // The leftmost pixel takes the highest bits. At depth 2, sample 5 goes to byte 1 with shift
      // 8 - 2 * 2 = 4. A sample above MaxSample would spill into its neighbour's bits.
      const int shift = 8 - picture.bit_depth * static_cast<int>(i % per_byte + 1);
      row[i / per_byte] = static_cast<std::uint8_t>(row[i / per_byte] | samples[i] << shift);
    }
  }
  return row;
}

}  // namespace decoder_test_detail

inline int PngChannels(int color_type) {
  switch (color_type) {
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    // Grey and palette pictures end up here: a palette pixel is a single index, not three colors.
    default: return 1;
  }
}

inline PngPicture MakeVariedPng(std::uint32_t width, std::uint32_t height, int color_type, int bit_depth, bool interlaced,
                         unsigned seed) {
  PngPicture picture;
  picture.width = width;
  picture.height = height;
  picture.color_type = color_type;
  picture.bit_depth = bit_depth;
  picture.interlaced = interlaced;
  std::mt19937 random(seed);
  const int channels = PngChannels(color_type);
  std::uint16_t max = decoder_test_detail::MaxSample(bit_depth);
  if (color_type == PNG_COLOR_TYPE_PALETTE) {
    // One entry for each value a sample can take, 16 at bit depth 4, so no random index can fall
    // outside the palette.
    for (unsigned i = 0; i <= max; ++i) {
      // Braced initializers are evaluated left to right, unlike function arguments, so the three
      // draws have a fixed order and the seed alone settles the palette.
      picture.palette.push_back(Rgb{static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                                    static_cast<std::uint8_t>(random())});
    }
  }
  for (std::size_t i = 0; i < std::size_t{width} * height * channels; ++i) {
    // The unsigned 1u keeps the sum from wrapping to 0 at 16 bits, where the divisor is 65536.
    std::uint16_t value = static_cast<std::uint16_t>(random() % (max + 1u));
    // Half of the alpha samples fully transparent: their stored color must show.
    const bool alpha = (color_type & PNG_COLOR_MASK_ALPHA) && i % channels == static_cast<std::size_t>(channels - 1);
    if (alpha && random() % 2 == 0) value = 0;
    picture.samples.push_back(value);
  }
  return picture;
}

inline Bytes EncodePng(const PngPicture& picture) {
  Bytes out;
  // No error handlers are passed and no setjmp point is set, so a description that libpng rejects
  // ends the test program. Damaged files have to be made by patching the finished bytes, with
  // FixPngChunkCrc where the checksum should still match.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, decoder_test_detail::AppendToVector, nullptr);
  png_set_IHDR(png, info, picture.width, picture.height, picture.bit_depth, picture.color_type,
               picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, picture.compression_level);
  // Level 0 stores the data uncompressed; without row filters as well, the sample bytes appear
  // unchanged in the file, where a test can find or patch them.
  if (picture.compression_level == 0) png_set_filter(png, 0, PNG_FILTER_NONE);
  std::vector<png_color> palette;
  for (const Rgb& c : picture.palette) palette.push_back(png_color{c.r, c.g, c.b});
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  png_color_16 transparent{};
  if (!picture.palette_alpha.empty()) {
    png_set_tRNS(png, info, picture.palette_alpha.data(), static_cast<int>(picture.palette_alpha.size()), nullptr);
  } else if (picture.transparent_grey) {
    transparent.gray = *picture.transparent_grey;
    png_set_tRNS(png, info, nullptr, 0, &transparent);
  } else if (picture.transparent_rgb) {
    // Multiplying by 257 repeats the byte, 0x12 becoming 0x1212, so the 16-bit key keeps the 8-bit
    // value as its high byte.
    const int scale = picture.bit_depth == 16 ? 257 : 1;
    transparent.red = static_cast<png_uint_16>(picture.transparent_rgb->r * scale);
    transparent.green = static_cast<png_uint_16>(picture.transparent_rgb->g * scale);
    transparent.blue = static_cast<png_uint_16>(picture.transparent_rgb->b * scale);
    png_set_tRNS(png, info, nullptr, 0, &transparent);
  }
  png_write_info(png, info);
  std::vector<Bytes> rows;
  std::vector<png_bytep> row_pointers;
  for (std::uint32_t y = 0; y < picture.height; ++y) rows.push_back(decoder_test_detail::PackRow(picture, y));
  for (Bytes& row : rows) row_pointers.push_back(row.data());
  // Adam7 goes over the picture in several passes, so libpng gets all rows at once and they must
  // stay alive until this call returns.
  png_write_image(png, row_pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// The tRNS fields are not consulted: a pixel marked transparent is still expected in its stored
// color.
inline std::vector<Rgb> ExpectedPngPixels(const PngPicture& picture) {
  const int channels = PngChannels(picture.color_type);
  std::vector<Rgb> pixels;
  for (std::size_t p = 0; p < std::size_t{picture.width} * picture.height; ++p) {
    const std::uint16_t* s = picture.samples.data() + p * channels;
    switch (picture.color_type) {
      case PNG_COLOR_TYPE_PALETTE:
        // Palette entries have 8 bits per component at any index depth, so they need no widening.
        pixels.push_back(picture.palette[s[0]]);
        break;
      case PNG_COLOR_TYPE_GRAY:
      case PNG_COLOR_TYPE_GRAY_ALPHA: {
        const std::uint8_t g = decoder_test_detail::To8Bits(s[0], picture.bit_depth);
        pixels.push_back(Rgb{g, g, g});
        break;
      }
      default:
        pixels.push_back(Rgb{decoder_test_detail::To8Bits(s[0], picture.bit_depth), decoder_test_detail::To8Bits(s[1], picture.bit_depth),
                             decoder_test_detail::To8Bits(s[2], picture.bit_depth)});
        break;
    }
  }
  return pixels;
}

inline JpegPicture MakeVariedJpeg(std::uint32_t width, std::uint32_t height, int components, unsigned seed) {
  JpegPicture picture;
  picture.width = width;
  picture.height = height;
  picture.components = components;
  // Smooth gradients with a little noise: realistic for a JPEG, and every
  // row differs from its neighbours.
  std::mt19937 random(seed);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      for (int c = 0; c < components; ++c) {
        // Each component has its own slopes, so swapped channels show up. For x = 10, y = 2, c = 1
        // the base is (10 * 48 + 2 * 60) % 256 = 88, and the noise adds 0 to 15.
        const unsigned base = (x * (37u + 11u * c) + y * (53u + 7u * c)) % 256u;
        picture.samples.push_back(static_cast<std::uint8_t>((base + random() % 16u) % 256u));
      }
    }
  }
  return picture;
}

inline Bytes EncodeJpeg(const JpegPicture& picture) {
  jpeg_compress_struct compressor{};
  jpeg_error_mgr errors{};
  // The standard handler prints a message and exits the process on a fatal error, so the picture's
  // settings must be ones libjpeg accepts.
  compressor.err = jpeg_std_error(&errors);
  jpeg_create_compress(&compressor);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&compressor, &buffer, &size);
  compressor.image_width = picture.width;
  compressor.image_height = picture.height;
  compressor.input_components = picture.components;
  switch (picture.components) {
    case 1: compressor.in_color_space = JCS_GRAYSCALE; break;
    case 3: compressor.in_color_space = JCS_RGB; break;
    case 4: compressor.in_color_space = JCS_CMYK; break;
    default: compressor.in_color_space = JCS_UNKNOWN; break;
  }
  // This reads the input color space and resets the other parameters, so the switch has to come
  // before it and all adjustments after it.
  jpeg_set_defaults(&compressor);
  if (picture.ycck) jpeg_set_colorspace(&compressor, JCS_YCCK);
  jpeg_set_quality(&compressor, picture.quality, TRUE);
  // For RGB input, component 0 is the luma with factors 2 x 2 and the chroma has 1 x 1; equal
  // factors leave nothing subsampled. jpeg_set_colorspace rewrites the factors, so this must
  // follow it.
  if (picture.full_chroma) {
    compressor.comp_info[0].h_samp_factor = 1;
    compressor.comp_info[0].v_samp_factor = 1;
  }
  // The scan script is built for the color space and component count set so far, so this also
  // follows jpeg_set_colorspace.
  if (picture.kind == JpegKind::Progressive) jpeg_simple_progression(&compressor);
  if (picture.kind == JpegKind::Arithmetic) compressor.arith_code = TRUE;
  compressor.restart_in_rows = picture.restart_rows;
  jpeg_start_compress(&compressor, TRUE);
  const std::size_t row_size = std::size_t{picture.width} * picture.components;
  for (std::uint32_t y = 0; y < picture.height; ++y) {
    // libjpeg's row type is not const, but compressing only reads the row.
    JSAMPROW row = const_cast<JSAMPLE*>(picture.samples.data() + y * row_size);
    jpeg_write_scanlines(&compressor, &row, 1);
  }
  jpeg_finish_compress(&compressor);
  // The library may replace the buffer as it grows, so pointer and size are final only after
  // jpeg_finish_compress. Destroying the compressor does not release the buffer, hence the free
  // below.
  Bytes out(buffer, buffer + size);
  jpeg_destroy_compress(&compressor);
  std::free(buffer);
  return out;
}

namespace decoder_test_detail {
struct ReferenceErrors {
  // Must stay the first member: libjpeg holds a pointer to this part, and ReferenceError casts it
  // back to the whole struct to reach the jump buffer.
  jpeg_error_mgr pub;
  std::jmp_buf recovery;
};
// libjpeg requires that error_exit does not return; the default would end the process, this one
// jumps back into DecodeJpegReference.
[[noreturn]] inline void ReferenceError(j_common_ptr common) {
  std::longjmp(reinterpret_cast<ReferenceErrors*>(common->err)->recovery, 1);
}
// Warnings come through here without stopping the decode, so a slightly damaged file can still
// give a picture.
inline void SilentReference(j_common_ptr) {}
}  // namespace decoder_test_detail

inline ReferenceDecode DecodeJpegReference(const Bytes& file) {
  ReferenceDecode result;
  jpeg_decompress_struct decompressor{};
  decoder_test_detail::ReferenceErrors errors{};
  decompressor.err = jpeg_std_error(&errors.pub);
  errors.pub.error_exit = decoder_test_detail::ReferenceError;
  errors.pub.output_message = decoder_test_detail::SilentReference;
  // Fatal errors from any libjpeg call below land here, and the caller gets an empty result
  // instead of a partial picture.
  if (setjmp(errors.recovery)) {
    jpeg_destroy_decompress(&decompressor);
    result = ReferenceDecode{};
    return result;
  }
  jpeg_create_decompress(&decompressor);
  jpeg_mem_src(&decompressor, file.data(), file.size());
  jpeg_read_header(&decompressor, TRUE);
  // jpeg_read_header sets the decoding defaults, so changes to them belong between it and
  // jpeg_start_decompress.
  decompressor.dct_method = JDCT_ISLOW;
  // Grey would otherwise come out with one channel. CMYK and YCCK files keep libjpeg's default
  // output of four CMYK channels.
  if (decompressor.jpeg_color_space == JCS_GRAYSCALE) decompressor.out_color_space = JCS_RGB;
  jpeg_start_decompress(&decompressor);
  result.width = decompressor.output_width;
  result.height = decompressor.output_height;
  result.channels = decompressor.output_components;
  result.samples.resize(std::size_t{result.width} * result.height * result.channels);
  while (decompressor.output_scanline < decompressor.output_height) {
    // output_scanline counts the rows already delivered, so it serves as both loop condition and
    // target row.
    JSAMPROW row = result.samples.data() + std::size_t{decompressor.output_scanline} * result.width * result.channels;
    jpeg_read_scanlines(&decompressor, &row, 1);
  }
  jpeg_finish_decompress(&decompressor);
  jpeg_destroy_decompress(&decompressor);
  return result;
}

inline ScratchDirectory::ScratchDirectory() {
  std::random_device entropy;
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  // create_directory returns false if the directory already exists, so the loop draws another
  // number until it has made a new one. Other failures throw.
  do {
    path_ = base / ("gw-decoders-" + std::to_string(entropy()));
  } while (!std::filesystem::create_directory(path_));
}

inline ScratchDirectory::~ScratchDirectory() {
  // With an error code remove_all reports failures instead of throwing, which in a destructor
  // would end the process.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

inline std::string ScratchDirectory::Write(const std::string& name, const Bytes& bytes) const {
  const std::filesystem::path file = path_ / name;
  // The temporary stream closes at the end of this statement, so the data is flushed before the
  // path is returned.
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  return file.string();
}

inline void RegisterStandardDecoders() {
  // Resetting first makes the registration independent of what an earlier test left behind.
  ResetImageDecoders();
  RegisterJpegDecoder();
  RegisterPngDecoder();
}

inline Rgb DecodedPicture::At(std::uint32_t x, std::uint32_t y) const {
  // With a stride of 12, pixel (2, 1) starts at byte 12 + 6 = 18. Neither coordinate is checked.
  const std::uint8_t* pixel = bytes.data() + y * stride + x * 3u;
  return Rgb{pixel[2], pixel[1], pixel[0]};
}

// Goes row by row from the top, the same order as ExpectedPngPixels, so the two vectors can be
// compared directly.
inline std::vector<Rgb> DecodedPicture::Pixels() const {
  std::vector<Rgb> pixels;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) pixels.push_back(At(x, y));
  }
  return pixels;
}

inline std::optional<DecodedPicture> DecodeFile(const std::string& path) {
  if (!FindImageDecoder(path.c_str())) return std::nullopt;
  const ImageDecoder* decoder = CurrentImageDecoder();
  std::optional<PixelBuffer> buffer = PixelBuffer::Allocate(decoder->DecodedWidth(), decoder->DecodedHeight());
  if (!buffer) {
    // RunImageDecoder is not reached on this path, so the load that was begun is given up here.
    AbandonImageDecoder();
    return std::nullopt;
  }
  // No outcome is looked at, so a returned picture means that a decoder was found and the buffer
  // allocated, not that all rows were intact.
  RunImageDecoder(buffer->data(), buffer->stride());
  DecodedPicture picture;
  picture.width = buffer->width();
  picture.height = buffer->height();
  picture.stride = buffer->stride();
  picture.bytes.assign(buffer->data(), buffer->data() + buffer->size());
  return picture;
}

inline std::uint32_t ReadBigEndian32(const Bytes& bytes, std::size_t at) {
  // Widened before shifting, because a byte of 0x80 or more shifted by 24 as an int would reach
  // the sign bit. The bytes 00 00 01 02 give 258; four bytes must exist from `at` on.
  return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 | std::uint32_t{bytes[at + 2]} << 8 |
         bytes[at + 3];
}

inline void WriteBigEndian32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

inline void FixPngChunkCrc(Bytes& bytes, std::size_t at) {
  const std::uint32_t length = ReadBigEndian32(bytes, at);
  // The CRC covers type and data but not the length field. For an IHDR at 8 with length 13 it runs
  // over 17 bytes from 12 and is stored at 29. Patch the chunk before calling this.
  const uLong crc = crc32(0, bytes.data() + at + 4, length + 4);
  WriteBigEndian32(bytes, at + 8 + length, static_cast<std::uint32_t>(crc));
}

inline std::size_t FindPngChunk(const Bytes& bytes, const char* type) {
  // Starts after the 8-byte signature and steps over length, type, data and CRC: from an IHDR at 8
  // with 13 data bytes to 8 + 12 + 13 = 33. The bound keeps length and type readable.
  for (std::size_t at = 8; at + 8 <= bytes.size(); at += 12 + ReadBigEndian32(bytes, at)) {
    if (std::memcmp(bytes.data() + at + 4, type, 4) == 0) return at;
  }
  return std::string::npos;
}

inline std::size_t FindJpegMarker(const Bytes& bytes, std::uint8_t code) {
  // Compares neighbouring bytes instead of walking the segments, so the earliest match counts
  // wherever it lies. An empty or one-byte file gives npos.
  for (std::size_t at = 0; at + 1 < bytes.size(); ++at) {
    if (bytes[at] == 0xFF && bytes[at + 1] == code) return at;
  }
  return std::string::npos;
}
