#pragma once
// The sizes that bitmap and icon files declare in their headers, looked at
// before the system loaders see the file: those allocate whatever a header
// declares (a 118-byte bitmap file declaring 20000 x 15000 pixels becomes a
// 1.2 GB bitmap), and Wine's icon loader crashes on an icon whose PNG image
// declares 100000 x 100000.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "imaging/pixel_buffer.h"

// Reads out.size() bytes at `offset` of the file; false when the file has
// fewer bytes there.
using ReadFileBytes = std::function<bool(std::uint64_t offset, std::span<std::uint8_t> out)>;

// True when the file has at least `size` bytes.
bool FileHolds(const ReadFileBytes& read, std::uint64_t size);

// The first bytes of a PNG file, which an icon's image may be.
constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// True when a bitmap file ("BM") declares a picture larger than can be loaded
// (see kMaxImagePixels). A header that cannot be read here counts as not too
// large: the system loader judges it.
bool BitmapFileTooLarge(const ReadFileBytes& read);

// True when a bitmap file's header has one of the sizes the bitmap format
// defines (12, 40, 52, 56, 64, 108 or 124 bytes) and the file holds all of
// it. A library that trusts the size field reads a header of whatever size
// it says: 3 GB for a 102-byte file.
bool BitmapHeaderIsKnown(const ReadFileBytes& read);

// True when a file laid out as an icon or cursor has an image that declares a
// picture larger than can be loaded, whether the image is a bitmap or a PNG.
// Any other file is not too large.
bool IconFileTooLarge(const ReadFileBytes& read);

// False when a bitmap, icon or GIF file declares a layout that a loader
// trusting its fields would allocate far more for than the file holds, so it
// is refused before such a loader (the native build's desktop image library)
// sees it:
// - a bitmap whose header is not of a known size (BitmapHeaderIsKnown);
// - a bitmap of 8 bits or fewer declaring more colors than its depth has
//   (2^32 - 1 colors, taken as a negative count, became a 4 GB color table);
// - an uncompressed bitmap of more bits whose pixels would start past the
//   end of the file (everything up to their start is held: up to 4 GB);
// - an icon or cursor image whose bitmap header or color table lies past the
//   end of the file (held up to it: up to 2 GB);
// - a GIF frame larger than `max_pixels` or kMaxImageSide, whatever the size
//   the file declares for the whole picture (a 43-byte GIF of 1 x 1 pixels
//   with a 20000 x 20000 frame asked for 1.6 GB).
// Any other file, and a file cut short before those fields (but a bitmap's
// header), counts as sound: its loader fails on its own without allocating
// much.
bool DeclaredLayoutIsSound(const ReadFileBytes& read, std::uint64_t max_pixels = kMaxImagePixels);
