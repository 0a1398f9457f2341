// GIF files natively through giflib, opened with dlopen when a GIF is first
// written: its header is used at build time, its functions bound by name.
#include "output/gif_file.h"

#include <gif_lib.h>

#include <algorithm>

#include "imaging/shared_library_linux.h"

namespace {

// The list is expanded twice, once to declare the members and once to bind them, so a function
// added here gets both and the two cannot drift apart.
#define GW_GIF_FUNCTIONS(F)                                                                                    \
  F(EGifOpen) F(EGifSetGifVersion) F(EGifPutScreenDesc) F(EGifPutExtension) F(EGifPutExtensionLeader)         \
  F(EGifPutExtensionBlock) F(EGifPutExtensionTrailer) F(EGifGCBToExtension) F(EGifPutImageDesc) F(EGifPutLine) \
  F(EGifCloseFile) F(GifMakeMapObject) F(GifFreeMapObject) F(GifErrorString) F(GifQuantizeBuffer)

struct GifFunctions {
  GW_GIF_FUNCTIONS(GW_DECLARE_SHARED_FUNCTION)
};

// Opened once for the process, never closed.
const GifFunctions* Giflib(std::string& error) {
  // Allocated with new and never deleted, so no destructor of it runs at process exit. The static
  // is initialized once even when several threads arrive together.
  static const BoundLibrary<GifFunctions>& opened = *new BoundLibrary<GifFunctions>(
      OpenBoundLibrary<GifFunctions>("libgif.so.7", [](BoundLibrary<GifFunctions>& bound) {
        GW_GIF_FUNCTIONS(GW_BIND_SHARED_FUNCTION)
      }));
  return opened.Get(error);
}

// giflib's output callback: UserData is the stream given to EGifOpen, and a count short of `size`
// is how giflib learns that a write failed.
int WriteToStream(GifFileType* gif, const GifByteType* bytes, int size) {
  return static_cast<int>(std::fwrite(bytes, 1, static_cast<std::size_t>(size), static_cast<std::FILE*>(gif->UserData)));
}

// A color table's size: a power of two from 2 to 256.
int TableSize(std::size_t colors) {
  // 5 colors go 2, 4, 8 and get a table of 8; a single color still gets 2, the smallest table the
  // format can describe.
  int size = 2;
  while (static_cast<std::size_t>(size) < colors) size *= 2;
  return size;
}

class GiflibFile final : public GifFile {
 public:
  // Takes over `gif`, closed by Close or else by the destructor; `f` is only referenced and must
  // outlive this object.
  GiflibFile(const GifFunctions& f, GifFileType* gif) : f_(f), gif_(gif) {}
  GiflibFile(const GiflibFile&) = delete;
  GiflibFile& operator=(const GiflibFile&) = delete;
  ~GiflibFile() override {
    int ignored = 0;
    // Reached with a handle when Close was never called, as after a failed Start. A destructor has
    // nowhere to report an error, so the code is dropped.
    if (gif_) f_.EGifCloseFile(gif_, &ignored);
  }

  bool Start(int width, int height, int loops, std::string& error) {
    // Has to precede EGifPutScreenDesc, which writes the version into the file's signature.
    f_.EGifSetGifVersion(gif_, true);  // delays and loops are GIF89a's
    // No global color table (nullptr): each image brings its own in Put.
    if (f_.EGifPutScreenDesc(gif_, width, height, 8, 0, nullptr) == GIF_ERROR) return Failed(error);
    if (loops == 1) return true;  // a GIF without the extension plays once
    // NETSCAPE2.0: the loops after the first showing; 0 for ever.
    const int repeats = loops == 0 ? 0 : std::min(loops - 1, 65535);
    // Sub-block number 1, then the count with its low byte first: 301 loops are 300 repeats,
    // 0x012C, written as 1, 0x2C, 0x01.
    const GifByteType repeat[3] = {1, static_cast<GifByteType>(repeats & 0xFF), static_cast<GifByteType>(repeats >> 8)};
    if (f_.EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        f_.EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") == GIF_ERROR ||
        f_.EGifPutExtensionBlock(gif_, sizeof repeat, repeat) == GIF_ERROR ||
        f_.EGifPutExtensionTrailer(gif_) == GIF_ERROR) {
      return Failed(error);
    }
    return true;
  }

  bool Put(IndexedImage& image, int delay, std::string& error) override {
    // Padded with black up to the table size, because GifMakeMapObject refuses a count that is not
    // a power of two: 3 colors fill a table of 4.
    std::vector<GifColorType> colors(static_cast<std::size_t>(TableSize(image.palette.size())), GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < image.palette.size(); ++i) {
      colors[i] = {image.palette[i][0], image.palette[i][1], image.palette[i][2]};
    }
    // giflib copies the map into its own image description, so this one can be freed on every way
    // out of the function.
    const std::unique_ptr<ColorMapObject, decltype(f_.GifFreeMapObject)> map(
        f_.GifMakeMapObject(static_cast<int>(colors.size()), colors.data()), f_.GifFreeMapObject);
    if (!map) {
      error = "not enough memory for the GIF";
      return false;
    }
    // With no transparent color, each pixel of the image's rectangle replaces what was there, and
    // the rest of the screen stays. The delay is clamped because the format stores it in 16 bits.
    const GraphicsControlBlock control{DISPOSE_DO_NOT, false, std::clamp(delay, 0, 65535), NO_TRANSPARENT_COLOR};
    GifByteType extension[4];
    f_.EGifGCBToExtension(&control, extension);
    // The format's order: the control block applies to the image that follows it, and the
    // descriptor must come before the pixels. All rows go as one line, since giflib counts pixels
    // against width x height and not rows.
    if (f_.EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) == GIF_ERROR ||
        f_.EGifPutImageDesc(gif_, image.left, image.top, image.width, image.height, false, map.get()) == GIF_ERROR ||
        f_.EGifPutLine(gif_, image.indexes.data(), static_cast<int>(image.indexes.size())) == GIF_ERROR) {
      return Failed(error);
    }
    return true;
  }

  bool Close(std::string& error) override {
    int code = 0;
    // The error arrives in `code` because the handle is gone afterwards; clearing gif_ also keeps
    // the destructor from closing it again.
    const int closed = f_.EGifCloseFile(gif_, &code);
    gif_ = nullptr;  // freed either way
    if (closed == GIF_ERROR) return Failed(error, code);
    return true;
  }

 private:
  // The default -1 means the reason is read from the open handle; Close passes its own code
  // instead. The result is false in all cases, so callers can return it directly.
  bool Failed(std::string& error, int code = -1) {
    const char* reason = f_.GifErrorString(code < 0 && gif_ ? gif_->Error : code);
    error = std::string("cannot write the GIF: ") + (reason ? reason : "unknown error");
    return false;
  }

  const GifFunctions& f_;
  GifFileType* gif_;
};

}  // namespace

std::unique_ptr<GifFile> OpenGifFile(std::FILE* out, int width, int height, int loops, std::string& error) {
  const GifFunctions* f = Giflib(error);
  if (!f) return nullptr;
  int code = 0;
  GifFileType* gif = f->EGifOpen(out, WriteToStream, &code);
  if (!gif) {
    error = "not enough memory for the GIF";
    return nullptr;
  }
  // From here the object owns the handle, so when Start fails its destructor closes it.
  auto file = std::make_unique<GiflibFile>(*f, gif);
  if (!file->Start(width, height, loops, error)) return nullptr;
  return file;
}

std::optional<IndexedImage> QuantizeColors(const RgbPicture& picture, std::string& error) {
  const GifFunctions* f = Giflib(error);
  if (!f) return std::nullopt;
  const std::size_t count = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
  // GifQuantizeBuffer takes the components as three separate planes, so the interleaved pixels are
  // split first.
  std::vector<GifByteType> red(count), green(count), blue(count);
  for (std::size_t i = 0; i < count; ++i) {
    red[i] = picture.pixels[3 * i];
    green[i] = picture.pixels[3 * i + 1];
    blue[i] = picture.pixels[3 * i + 2];
  }
  IndexedImage image{0, 0, picture.width, picture.height, {}, std::vector<std::uint8_t>(count)};
  GifColorType colors[256] = {};
  // In and out: the most colors wanted, then the number the library settled on.
  int size = 256;
  if (f->GifQuantizeBuffer(static_cast<unsigned>(picture.width), static_cast<unsigned>(picture.height), &size,
                           red.data(), green.data(), blue.data(), image.indexes.data(), colors) == GIF_ERROR) {
    error = "not enough memory to reduce the colors of the GIF";
    return std::nullopt;
  }
  // The clamp keeps the reads inside `colors` and leaves at least one palette entry.
  for (int i = 0; i < std::clamp(size, 1, 256); ++i) image.palette.push_back({colors[i].Red, colors[i].Green, colors[i].Blue});
  return image;
}
