#include "imaging/image_loader.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "imaging/declared_size.h"
#include "imaging/decoder_registry.h"
#include "imaging/drawing.h"
#include "imaging/gdi_handles.h"
#include "imaging/pixel_buffer.h"

namespace {

// What a file's first bytes make of it. A bitmap or icon file whose header
// declares a picture too large to load never reaches the system loaders, which
// would allocate for it (or crash).
enum class FileStart { Unopenable, Bitmap, OversizedBitmap, Other, OversizedIcon };

// Reads at an offset of an open file; false when the file is shorter.
ReadFileBytes ReaderOf(HANDLE file) {
  return [file](std::uint64_t offset, std::span<std::uint8_t> out) {
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(offset);
    DWORD got = 0;
    return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) &&
           ReadFile(file, out.data(), static_cast<DWORD>(out.size()), &got, nullptr) && got == out.size();
  };
}

// Share mode 0: a file that any other program holds open, even one that
// allows sharing, cannot be loaded.
FileStart ReadFileStart(const char* path) {
  HANDLE file = CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FileStart::Unopenable;
  const ReadFileBytes read = ReaderOf(file);
  std::uint8_t start[2] = {};
  FileStart kind;
  if (read(0, start) && start[0] == 'B' && start[1] == 'M') {
    kind = BitmapFileTooLarge(read) ? FileStart::OversizedBitmap : FileStart::Bitmap;
  } else {
    kind = IconFileTooLarge(read) ? FileStart::OversizedIcon : FileStart::Other;
  }
  CloseHandle(file);
  return kind;
}

bool FitsImageSlot(const BITMAP& info) {
  return info.bmWidth > 0 && info.bmHeight > 0 && static_cast<DWORD>(info.bmWidth) <= kMaxImageSide &&
         static_cast<DWORD>(info.bmHeight) <= kMaxImageSide;
}

// A device-dependent bitmap in the screen's format, or null. Slots keep sizes
// in 16 bits, so anything larger is refused rather than stored wrapped.
HBITMAP LoadBitmapFile(const char* path) {
  OwnedGdiObject<HBITMAP> bitmap(static_cast<HBITMAP>(
      LoadImageA(GetModuleHandleA(nullptr), path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE)));
  BITMAP info{};
  if (!bitmap || !GetObjectA(bitmap.get(), sizeof info, &info) || !FitsImageSlot(info)) return nullptr;
  return bitmap.release();
}

HICON LoadIconFile(const char* path) {
  return static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), path, IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
}

// A monochrome icon has no color bitmap; its mask holds the AND and XOR
// halves one above the other, so the icon is half the mask's height.
void DescribeMonochromeIcon(ImageSlot& record) {
  ICONINFO icon{};
  if (!GetIconInfo(static_cast<HICON>(record.handle), &icon)) return;
  OwnedGdiObject<HBITMAP> mask(icon.hbmMask);
  OwnedGdiObject<HBITMAP> color(icon.hbmColor);
  BITMAP info{};
  if (color || !mask || !GetObjectA(mask.get(), sizeof info, &info)) return;
  record.width = static_cast<short>(info.bmWidth);
  record.height = static_cast<short>(info.bmHeight / 2);
  record.depth = 1;
}

// Rows per band, from the decoder and to SetDIBits. Given the whole 24-bit
// picture at once, Wine converts it into a temporary copy as large as the
// bitmap, and fresh memory is dear on first touch; bands of 32-bit rows, in
// the bitmap's own format, are copied as they are.
constexpr std::uint32_t kBandRows = 16;

constexpr std::uint32_t kWhite = 0x00FFFFFF;

// The screen-compatible bitmap that a decoded picture becomes, filled band by
// band as the decoder delivers them: the picture is never held whole twice.
class BandedBitmap {
 public:
  BandedBitmap(std::uint32_t width, std::uint32_t height)
      : width_(static_cast<int>(width)),
        height_(static_cast<int>(height)),
        bitmap_(ScreenCompatibleBitmap(width_, height_)),
        band_(PixelBufferStride(width) * kBandRows),
        dib_rows_(std::size_t{width} * kBandRows) {}

  explicit operator bool() const { return static_cast<bool>(bitmap_); }

  // The band the decoder writes into; full bands come here.
  RowBand Band() {
    return RowBand{band_.data(), PixelBufferStride(static_cast<std::uint32_t>(width_)), kBandRows,
                   [this](std::uint32_t first_row, std::uint32_t count) { Deliver(first_row, count); }};
  }

  // Rows never delivered (a damaged file ends early) come out white, as if
  // they had been decoded white. Null when any row could not be set: a bitmap
  // with rows missing would show garbage as a picture.
  HBITMAP Finish() {
    if (rows_set_ < height_) std::fill(dib_rows_.begin(), dib_rows_.end(), kWhite);
    while (ok_ && rows_set_ < height_) SetRows(std::min<int>(kBandRows, height_ - rows_set_));
    return ok_ ? bitmap_.release() : nullptr;
  }

 private:
  static HBITMAP ScreenCompatibleBitmap(int width, int height) {
    OwnedDc display = MakeDisplayDc();
    return display ? CreateCompatibleBitmap(display.get(), width, height) : nullptr;
  }

  void Deliver(std::uint32_t first_row, std::uint32_t count) {
    // Bands arrive in order, top first; anything else is not a picture.
    if (!ok_ || static_cast<int>(first_row) != rows_set_ || static_cast<int>(count) > height_ - rows_set_) {
      ok_ = false;
      return;
    }
    const std::size_t stride = PixelBufferStride(static_cast<std::uint32_t>(width_));
    // The band's bottom row comes first; each pixel is blue, green, red, 0.
    for (std::uint32_t r = 0; r < count; ++r) {
      const std::uint8_t* source = band_.data() + r * stride;
      std::uint32_t* line = &dib_rows_[static_cast<std::size_t>(count - 1 - r) * width_];
      for (int x = 0; x < width_; ++x, source += 3) {
        line[x] = source[0] | (std::uint32_t{source[1]} << 8) | (std::uint32_t{source[2]} << 16);
      }
    }
    SetRows(static_cast<int>(count));
  }

  // The next `rows` rows from the start of dib_rows_.
  void SetRows(int rows) {
    ok_ = SetBitmapRows(bitmap_.get(), width_, height_, rows_set_, rows, dib_rows_.data());
    rows_set_ += rows;
  }

  int width_;
  int height_;
  OwnedGdiObject<HBITMAP> bitmap_;
  std::vector<std::uint8_t> band_;        // from the decoder: blue, green, red
  std::vector<std::uint32_t> dib_rows_;   // to the bitmap, bottom row first
  int rows_set_ = 0;
  bool ok_ = true;
};

HBITMAP DecodeFile(const char* path, const DecodeReduction& reduction) {
  if (!FindImageDecoder(path, reduction)) return nullptr;
  const ImageDecoder* decoder = CurrentImageDecoder();
  const std::uint32_t width = decoder->DecodedWidth();
  const std::uint32_t height = decoder->DecodedHeight();
  if (!PixelBufferSize(width, height)) {
    AbandonImageDecoder();
    return nullptr;
  }
  BandedBitmap bitmap(width, height);
  if (!bitmap) {
    AbandonImageDecoder();
    return nullptr;
  }
  // Damage in the pixel data ends decoding early; what was decoded is the picture.
  if (!RunImageDecoderInBands(bitmap.Band())) return nullptr;
  return bitmap.Finish();
}

}  // namespace

ImageHandle LoadImageFile(int slot, const char* path, const DecodeReduction& reduction) {
  MakeCurrentImage(slot);
  ReleaseImage(slot);
  // A failed load leaves an empty slot that describes no picture, not one that
  // still reports the size of the picture just destroyed.
  ImageSlotRecord(slot) = ImageSlot{};
  ImageHandle handle = nullptr;
  bool icon = false;
  switch (ReadFileStart(path)) {
    case FileStart::Unopenable:
    case FileStart::OversizedBitmap:
      return nullptr;
    case FileStart::Bitmap:
      // No other loader or decoder is tried for a "BM" file.
      handle = LoadBitmapFile(path);
      break;
    case FileStart::Other:
      handle = LoadIconFile(path);
      icon = handle != nullptr;
      if (!handle) handle = DecodeFile(path, reduction);
      break;
    case FileStart::OversizedIcon:
      // As if the icon loader had refused it.
      handle = DecodeFile(path, reduction);
      break;
  }
  if (!handle) return nullptr;
  ImageSlot& record = ImageSlotRecord(slot);
  record.handle = handle;
  record.icon = icon;
  DescribeImage(record);
  if (icon && record.width == 0) DescribeMonochromeIcon(record);
  return handle;
}
