// Pictures are recognised by content as the Windows build recognises them:
// a bitmap file goes to the desktop image library only, an icon or cursor
// file to the image its icon loader would take first (icon_file_linux.h),
// everything else to the project's decoders (JPEG, then PNG), and what they
// do not take to the library's other formats.
#include "imaging/picture_source.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "imaging/declared_size.h"
#include "imaging/decoder_picture.h"
#include "imaging/decoder_registry.h"
#include "imaging/desktop_image_linux.h"
#include "imaging/file_handle.h"
#include "imaging/icon_file_linux.h"
#include "imaging/pixel_buffer.h"

namespace {

// A picture decoded whole by the desktop image library.
class StoredPicture : public PictureSource {
 public:
  explicit StoredPicture(LoadedPicture picture) : picture_(std::move(picture)) {}
  int width() const override { return picture_.width; }
  int height() const override { return picture_.height; }

  bool ReadRows(const RowsTaker& take) override {
    constexpr int kRowsPerCall = 64;
    for (int y0 = 0; y0 < picture_.height; y0 += kRowsPerCall) {
      take(y0, std::min(kRowsPerCall, picture_.height - y0), &picture_.pixels[std::size_t(y0) * picture_.width]);
    }
    return true;
  }

 private:
  LoadedPicture picture_;
};

ReadFileBytes ReaderOf(std::FILE* file) {
  return [file](std::uint64_t offset, std::span<std::uint8_t> out) {
    return std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0 &&
           std::fread(out.data(), 1, out.size(), file) == out.size();
  };
}

enum class FileStart { Unopenable, Bitmap, OversizedBitmap, Icon, OversizedIcon, Other };

FileStart ReadFileStart(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return FileStart::Unopenable;
  FileHandle file(std::fopen(path.c_str(), "rb"));
  if (!file) return FileStart::Unopenable;
  const ReadFileBytes read = ReaderOf(file.get());
  std::uint8_t start[4] = {};
  if (read(0, std::span(start, 2)) && start[0] == 'B' && start[1] == 'M') {
    // A header of no known size is refused before the library reads it.
    return !BitmapHeaderIsKnown(read) || BitmapFileTooLarge(read) ? FileStart::OversizedBitmap : FileStart::Bitmap;
  }
  // An icon or cursor directory: reserved 0, type 1 or 2.
  const bool icon = read(0, start) && start[0] == 0 && start[1] == 0 && (start[2] == 1 || start[2] == 2) &&
                    start[3] == 0;
  if (!icon) return FileStart::Other;
  return IconFileTooLarge(read) ? FileStart::OversizedIcon : FileStart::Icon;
}

std::unique_ptr<PictureSource> FromLibrary(const std::string& path, Transparency transparency) {
  std::optional<LoadedPicture> picture = LoadDesktopImage(path, transparency);
  if (!picture) return nullptr;
  return std::make_unique<StoredPicture>(std::move(*picture));
}

std::unique_ptr<PictureSource> FromDecoders(const std::string& path, const DecodeReduction& reduction) {
  if (!FindImageDecoder(path.c_str(), reduction)) return nullptr;
  return CurrentDecoderPicture();
}

}  // namespace

std::unique_ptr<PictureSource> OpenPictureBytes(std::span<const std::uint8_t> bytes, const DecodeReduction& reduction) {
  if (bytes.empty()) return nullptr;  // fmemopen needs at least one byte
  // The decoders read a stream: the bytes, as one, opened for reading only.
  FileHandle stream(fmemopen(const_cast<std::uint8_t*>(bytes.data()), bytes.size(), "rb"));
  if (!FindImageDecoderIn(std::move(stream), reduction)) return nullptr;
  return CurrentDecoderPicture();
}

std::unique_ptr<PictureSource> OpenPicture(const std::string& path, const DecodeReduction& reduction) {
  switch (ReadFileStart(path)) {
    case FileStart::Unopenable:
    case FileStart::OversizedBitmap:
      return nullptr;
    case FileStart::Bitmap:
      return FromLibrary(path, Transparency::kIgnored);
    case FileStart::Icon:
      if (std::optional<LoadedPicture> icon = LoadIconFile(path)) return std::make_unique<StoredPicture>(std::move(*icon));
      return FromDecoders(path, reduction);
    case FileStart::OversizedIcon:
      return FromDecoders(path, reduction);
    case FileStart::Other:
      break;
  }
  if (auto decoded = FromDecoders(path, reduction)) return decoded;
  return FromLibrary(path, Transparency::kOnWhite);
}
