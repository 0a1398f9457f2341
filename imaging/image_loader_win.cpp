#include "imaging/image_loader.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "imaging/declared_size.h"
#include "imaging/decoder_registry.h"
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

// A monochrome icon has no colour bitmap; its mask holds the AND and XOR
// halves one above the other, so the icon is half the mask's height.
void DescribeMonochromeIcon(ImageSlot& record) {
  ICONINFO icon{};
  if (!GetIconInfo(static_cast<HICON>(record.handle), &icon)) return;
  OwnedGdiObject<HBITMAP> mask(icon.hbmMask);
  OwnedGdiObject<HBITMAP> colour(icon.hbmColor);
  BITMAP info{};
  if (colour || !mask || !GetObjectA(mask.get(), sizeof info, &info)) return;
  record.width = static_cast<short>(info.bmWidth);
  record.height = static_cast<short>(info.bmHeight / 2);
  record.depth = 1;
}

// Rows handed to SetDIBits per call. Given the whole 24-bit picture at once,
// Wine converts it into a temporary copy as large as the bitmap, and fresh
// memory is dear; bands of 32-bit rows, in the bitmap's own format, are
// copied as they are.
constexpr int kBandRows = 16;

HBITMAP BitmapFromPixels(const PixelBuffer& pixels) {
  const int width = static_cast<int>(pixels.width());
  const int height = static_cast<int>(pixels.height());
  OwnedDc display = MakeDisplayDc();
  if (!display) return nullptr;
  OwnedGdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(display.get(), width, height));
  if (!bitmap) return nullptr;
  OwnedDc memory(CreateCompatibleDC(nullptr));
  if (!memory) return nullptr;
  BITMAPINFO dib{};
  dib.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  dib.bmiHeader.biWidth = width;
  dib.bmiHeader.biHeight = height;  // positive: scan lines count from the bottom
  dib.bmiHeader.biPlanes = 1;
  dib.bmiHeader.biBitCount = 32;
  dib.bmiHeader.biCompression = BI_RGB;
  std::vector<std::uint32_t> band(static_cast<std::size_t>(width) * std::min(kBandRows, height));
  for (int y0 = 0; y0 < height; y0 += kBandRows) {
    const int rows = std::min(kBandRows, height - y0);
    // The band's bottom row comes first; each pixel is blue, green, red, 0.
    for (int r = 0; r < rows; ++r) {
      const std::uint8_t* source = pixels.data() + static_cast<std::size_t>(y0 + r) * pixels.stride();
      std::uint32_t* line = &band[static_cast<std::size_t>(rows - 1 - r) * width];
      for (int x = 0; x < width; ++x, source += 3) {
        line[x] = source[0] | (std::uint32_t{source[1]} << 8) | (std::uint32_t{source[2]} << 16);
      }
    }
    // A bitmap whose pixels could not be set would show garbage as a picture.
    if (SetDIBits(memory.get(), bitmap.get(), height - y0 - rows, rows, band.data(), &dib, DIB_RGB_COLORS) != rows) {
      return nullptr;
    }
  }
  return bitmap.release();
}

HBITMAP DecodeFile(const char* path) {
  if (!FindImageDecoder(path)) return nullptr;
  const ImageDecoder* decoder = CurrentImageDecoder();
  std::optional<PixelBuffer> pixels = PixelBuffer::Allocate(decoder->DecodedWidth(), decoder->DecodedHeight());
  if (!pixels) {
    AbandonImageDecoder();
    return nullptr;
  }
  // Damage in the pixel data ends decoding early; what was decoded is the picture.
  RunImageDecoder(pixels->data(), pixels->stride());
  return BitmapFromPixels(*pixels);
}

}  // namespace

ImageHandle LoadImageFile(int slot, const char* path) {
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
      if (!handle) handle = DecodeFile(path);
      break;
    case FileStart::OversizedIcon:
      // As if the icon loader had refused it.
      handle = DecodeFile(path);
      break;
  }
  if (!handle) return nullptr;
  ImageSlot& record = ImageSlotRecord(slot);
  record.handle = handle;
  DescribeImage(record);
  if (icon && record.width == 0) DescribeMonochromeIcon(record);
  return handle;
}
