#include "imaging/icon_file_linux.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "imaging/byte_fields.h"
#include "imaging/file_handle.h"
#include "imaging/icon_directory.h"
#include "imaging/icon_on_white.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kUncompressed = 0;
// The library's icon loader takes a side from the directory's one byte.
constexpr int kLargestBitmapSide = 256;

struct OpenFile {
  ReadFileBytes read;
  std::uint64_t size = 0;
};

void PutLittle(Bytes& out, std::size_t at, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint64_t RowBytes(std::uint64_t width, std::uint64_t bits) { return (width * bits + 31) / 32 * 4; }

// A bitmap image as the icon loader lays it out: header, color table, color
// bits, and the AND mask when the file holds all of it.
struct BitmapImage {
  Bytes header;  // the 40-byte header
  int width = 0;
  int height = 0;  // half the declared height: the mask's half
  int bits = 0;
  std::uint32_t colors = 0;  // color table entries
  std::uint64_t color_bytes = 0;
  std::uint64_t mask_bytes = 0;
  bool has_mask = false;
};

// The layout, or nothing when the Windows build's loader refuses the image
// (a header it does not take, bits the file does not hold) or the library
// cannot read it (a core header, bit fields, a side beyond 256, the image
// upside down).
std::optional<BitmapImage> ReadBitmapLayout(const OpenFile& file, std::uint32_t offset) {
  BitmapImage image;
  image.header.resize(kInfoHeaderSize);
  if (!file.read(offset, image.header) || Little32(image.header.data()) != kInfoHeaderSize ||
      Little32(image.header.data() + 16) != kUncompressed) {
    return std::nullopt;
  }
  const auto declared_width = static_cast<std::int32_t>(Little32(image.header.data() + 4));
  const auto declared_height = static_cast<std::int32_t>(Little32(image.header.data() + 8));
  image.bits = static_cast<int>(Little16(image.header.data() + 14));
  image.width = declared_width;
  image.height = declared_height / 2;
  constexpr std::array<int, 6> kDepths = {1, 4, 8, 16, 24, 32};
  if (std::find(kDepths.begin(), kDepths.end(), image.bits) == kDepths.end() || image.width <= 0 ||
      image.height <= 0 || image.width > kLargestBitmapSide || image.height > kLargestBitmapSide) {
    return std::nullopt;
  }
  image.colors = std::min<std::uint32_t>(Little32(image.header.data() + 32), 256);
  if (image.colors == 0 && image.bits <= 8) image.colors = 1u << image.bits;
  image.color_bytes = RowBytes(image.width, image.bits) * image.height;
  image.mask_bytes = RowBytes(image.width, 1) * image.height;
  // As the loader measures: everything from the image to the end of the file.
  const std::uint64_t available = file.size - offset;
  const std::uint64_t table_end = kInfoHeaderSize + 4u * image.colors;
  if (table_end > available || image.color_bytes > available - table_end) return std::nullopt;
  image.has_mask = image.mask_bytes <= available - table_end - image.color_bytes;
  return image;
}

// A one-image icon file around a bitmap image: its header, `table` as the
// color table, `color_bits` and `mask`.
Bytes OneImageIcon(const BitmapImage& image, int bits, const Bytes& table, std::span<const std::uint8_t> color_bits,
                   std::span<const std::uint8_t> mask) {
  constexpr std::size_t kDirectorySize = 6 + 16;
  Bytes icon(kDirectorySize + kInfoHeaderSize);
  PutLittle(icon, 2, 1, 2);  // an icon
  PutLittle(icon, 4, 1, 2);  // of one image
  icon[6] = static_cast<std::uint8_t>(image.width);  // 256 is 0
  icon[7] = static_cast<std::uint8_t>(image.height);
  PutLittle(icon, 10, 1, 2);  // planes
  PutLittle(icon, 12, static_cast<std::uint32_t>(bits), 2);
  PutLittle(icon, 14, static_cast<std::uint32_t>(icon.size() + table.size() + color_bits.size() + mask.size()) -
                          kDirectorySize, 4);
  PutLittle(icon, 18, kDirectorySize, 4);
  std::copy(image.header.begin(), image.header.end(), icon.begin() + kDirectorySize);
  PutLittle(icon, kDirectorySize + 8, static_cast<std::uint32_t>(2 * image.height), 4);
  PutLittle(icon, kDirectorySize + 14, static_cast<std::uint32_t>(bits), 2);
  PutLittle(icon, kDirectorySize + 32, static_cast<std::uint32_t>(table.size() / 4), 4);
  // Sized once and copied into (GCC 12 warns falsely at -O3 on inserting a span).
  const std::size_t at = icon.size();
  icon.resize(at + table.size() + color_bits.size() + mask.size());
  auto end = std::copy(table.begin(), table.end(), icon.begin() + static_cast<std::ptrdiff_t>(at));
  end = std::copy(color_bits.begin(), color_bits.end(), end);
  std::copy(mask.begin(), mask.end(), end);
  return icon;
}

std::optional<LoadedPicture> DrawBitmapImage(const OpenFile& file, std::uint32_t offset) {
  const std::optional<BitmapImage> image = ReadBitmapLayout(file, offset);
  if (!image) return std::nullopt;
  // The color table, and as many black entries after it as the depth can
  // name: an index past a short table must not send the library past it.
  Bytes table(4u * image->colors);
  if (image->bits <= 8) table.resize(std::max<std::size_t>(table.size(), 4u << image->bits), 0);
  Bytes color_bits(image->color_bytes);
  // An image the file holds no mask for has an empty one.
  Bytes mask(image->mask_bytes, 0);
  const std::uint64_t bits_at = std::uint64_t{offset} + kInfoHeaderSize + 4u * image->colors;
  if (!file.read(offset + kInfoHeaderSize, std::span(table).first(4u * image->colors)) ||
      !file.read(bits_at, color_bits) || (image->has_mask && !file.read(bits_at + color_bits.size(), mask))) {
    return std::nullopt;
  }
  DesktopImageDecoder decoder("ico");
  if (!decoder.Write(OneImageIcon(*image, image->bits, table, color_bits, mask))) return std::nullopt;
  const std::optional<DecodedRows> rows = decoder.Finish();
  if (!rows || rows->width != image->width || rows->height != image->height || rows->channels != 4) {
    return std::nullopt;
  }
  // The library reads the mask into the alpha of every depth but 32, whose
  // alpha is its own; such an image with no alpha at all is drawn through
  // its mask, which the library then reads from an image of one bit.
  const auto pixel = [&rows](int x, int y) { return rows->pixels + y * rows->stride + std::size_t(x) * 4; };
  bool blended = false;
  for (int y = 0; y < rows->height && image->bits == 32 && !blended; ++y) {
    for (int x = 0; x < rows->width && !blended; ++x) blended = pixel(x, y)[3] != 0;
  }
  DesktopImageDecoder mask_decoder("ico");
  std::optional<DecodedRows> mask_rows;
  if (image->bits == 32 && !blended) {
    const Bytes black_and_white = {0, 0, 0, 0, 255, 255, 255, 0};
    const Bytes no_colors(RowBytes(image->width, 1) * image->height, 0);
    if (!mask_decoder.Write(OneImageIcon(*image, 1, black_and_white, no_colors, mask))) return std::nullopt;
    mask_rows = mask_decoder.Finish();
    if (!mask_rows || mask_rows->width != image->width || mask_rows->height != image->height ||
        mask_rows->channels != 4) {
      return std::nullopt;
    }
  }
  LoadedPicture picture{image->width, image->height, {}};
  picture.pixels.reserve(std::size_t(image->width) * image->height);
  for (int y = 0; y < rows->height; ++y) {
    for (int x = 0; x < rows->width; ++x) {
      const std::uint8_t* p = pixel(x, y);
      std::uint8_t red = p[0], green = p[1], blue = p[2];
      if (image->bits == 1) {
        // The library gives an image of one bit in black and white, whatever its colors.
        const std::uint8_t* entry = &table[p[0] ? 4 : 0];
        red = entry[2], green = entry[1], blue = entry[0];
      }
      bool mask_set = p[3] == 0;
      if (mask_rows) mask_set = mask_rows->pixels[y * mask_rows->stride + std::size_t(x) * 4 + 3] == 0;
      picture.pixels.push_back(blended ? BlendedOnWhite(red, green, blue, p[3])
                                       : MaskedOnWhite(red, green, blue, mask_set));
    }
  }
  return picture;
}

std::optional<LoadedPicture> DrawPngImage(const OpenFile& file, std::uint32_t offset) {
  std::array<std::uint8_t, 26> header{};  // signature, header chunk, sides, bit depth, color type
  if (!file.read(offset, header)) return std::nullopt;
  const int bit_depth = header[24];
  const int color_type = header[25];
  constexpr int kPalette = 3, kGreyAlpha = 4, kColorAlpha = 6;
  // The loader takes 8 bits a sample at most.
  if (bit_depth > 8) return std::nullopt;
  DesktopImageDecoder decoder("png");
  // The loader reads the PNG from its start to the end of the file, whatever the directory says.
  Bytes chunk(std::size_t{64} << 10);
  for (std::uint64_t at = offset; at < file.size;) {
    const std::span<std::uint8_t> piece = std::span(chunk).first(std::min<std::uint64_t>(chunk.size(), file.size - at));
    if (!file.read(at, piece) || !decoder.Write(piece)) return std::nullopt;
    at += piece.size();
  }
  const std::optional<DecodedRows> rows = decoder.Finish();
  if (!rows || rows->width != static_cast<int>(Big32(header.data() + 16)) ||
      rows->height != static_cast<int>(Big32(header.data() + 20))) {
    return std::nullopt;
  }
  // The loader expands a transparent color into alpha only for a palette or
  // fewer than 8 bits. Its 24-bit rows are red, green, blue, taken as a
  // bitmap's blue, green, red, and packed without a bitmap's padding: only a
  // width of a multiple of 4 reads straight, with red and blue swapped.
  const bool alpha = rows->channels == 4 &&
                     (color_type == kColorAlpha || color_type == kGreyAlpha || color_type == kPalette || bit_depth < 8);
  if (!alpha && rows->width % 4 != 0) return std::nullopt;
  const auto pixel = [&rows](int x, int y) { return rows->pixels + y * rows->stride + std::size_t(x) * rows->channels; };
  bool blended = false;
  for (int y = 0; y < rows->height && alpha && !blended; ++y) {
    for (int x = 0; x < rows->width && !blended; ++x) blended = pixel(x, y)[3] != 0;
  }
  LoadedPicture picture{rows->width, rows->height, {}};
  picture.pixels.reserve(std::size_t(rows->width) * rows->height);
  for (int y = 0; y < rows->height; ++y) {
    for (int x = 0; x < rows->width; ++x) {
      const std::uint8_t* p = pixel(x, y);
      if (!alpha) {
        picture.pixels.push_back(MakeColor(p[2], p[1], p[0]));
      } else {
        picture.pixels.push_back(blended ? BlendedOnWhite(p[0], p[1], p[2], p[3]) : MakeColor(p[0], p[1], p[2]));
      }
    }
  }
  return picture;
}

}  // namespace

std::optional<LoadedPicture> LoadIconFile(const std::string& path) {
  FileHandle handle(std::fopen(path.c_str(), "rb"));
  if (!handle || std::fseek(handle.get(), 0, SEEK_END) != 0) return std::nullopt;
  const long size = std::ftell(handle.get());
  if (size < 0) return std::nullopt;
  OpenFile file;
  file.size = static_cast<std::uint64_t>(size);
  file.read = [&handle, &file](std::uint64_t offset, std::span<std::uint8_t> out) {
    return offset <= file.size && out.size() <= file.size - offset &&
           std::fseek(handle.get(), static_cast<long>(offset), SEEK_SET) == 0 &&
           std::fread(out.data(), 1, out.size(), handle.get()) == out.size();
  };
  const std::optional<IconEntry> entry = ChooseIconEntry(file.read);
  if (!entry) return std::nullopt;
  return entry->png ? DrawPngImage(file, entry->offset) : DrawBitmapImage(file, entry->offset);
}
