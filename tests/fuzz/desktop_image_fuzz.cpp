// libFuzzer target: the native build's way into a picture for what the
// project's decoders do not read: recognition by content, the declared-size
// checks of bitmap and icon files, the choice of an icon's image, and the
// desktop image library (bitmaps, icons, GIF, TIFF, ...), through the console
// program's picture source. The
// library is not instrumented: the fuzzer is guided by our code only, and a
// fault inside the library still shows.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <memory>
#include <optional>
#include <string>

#include "imaging/declared_size.h"
#include "imaging/decoder_registry.h"
#include "imaging/icon_directory.h"
#include "imaging/jpeg_decoder.h"
#include "imaging/picture_source.h"
#include "imaging/png_decoder.h"
#include "tests/fuzz/decoder_fuzz_target.h"

namespace {

const std::string& InputPath() {
  static const std::string path = "/tmp/gw-fuzz-desktop-" + std::to_string(getpid());
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool registered = [] {
    RegisterJpegDecoder();
    RegisterPngDecoder();
    return true;
  }();
  (void)registered;
  {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(InputPath().c_str(), "wb"), std::fclose);
    if (!file || std::fwrite(data, 1, size, file.get()) != size) return 0;
  }
  const ReadFileBytes read_input = [&](std::uint64_t offset, std::span<std::uint8_t> out) {
    if (offset > size || out.size() > size - offset) return false;
    if (!out.empty()) std::memcpy(out.data(), data + offset, out.size());
    return true;
  };
  // Large pictures only slow the fuzzer down; the limits themselves are
  // checked before anything is decoded, whatever the size. The library is
  // asked for the size only about a layout the picture source would hand it
  // (it allocates for some others even then). Those others go straight to
  // the picture source, which must refuse them without the library
  // allocating what they declare.
  // An icon's image is chosen as the Windows build's loader chooses it; the
  // library never sees the others, nor the size it would have taken itself.
  const bool icon_file = size >= 4 && data[0] == 0 && data[1] == 0 && (data[2] == 1 || data[2] == 2) && data[3] == 0;
  if (icon_file) {
    const std::optional<IconEntry> icon = ChooseIconEntry(read_input);
    if (icon && std::uint64_t(icon->width > 0 ? icon->width : 0) * std::uint64_t(icon->height > 0 ? icon->height : 0) >
                    kMaxFuzzPixels) {
      return 0;
    }
  } else if (DeclaredLayoutIsSound(read_input)) {
    if (!DeclaredLayoutIsSound(read_input, kMaxFuzzPixels)) return 0;  // a GIF frame beyond the fuzzer's size
    int width = 0;
    int height = 0;
    if (gdk_pixbuf_get_file_info(InputPath().c_str(), &width, &height) &&
        std::uint64_t(width > 0 ? width : 0) * std::uint64_t(height > 0 ? height : 0) > kMaxFuzzPixels) {
      return 0;
    }
  }
  std::unique_ptr<PictureSource> picture = OpenPicture(InputPath());
  if (!picture) return 0;
  if (std::uint64_t(picture->width()) * std::uint64_t(picture->height()) > kMaxFuzzPixels) return 0;
  int next_row = 0;
  const bool read = picture->ReadRows([&](int first_row, int rows, const ColorRef* pixels) {
    if (first_row != next_row || rows < 1) std::abort();  // out of order
    volatile ColorRef last = pixels[std::size_t(rows) * picture->width() - 1];  // past the rows: ASan
    (void)last;
    next_row += rows;
  });
  if (read && next_row != picture->height()) std::abort();  // rows missing
  return 0;
}
