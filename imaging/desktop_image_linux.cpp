#include "imaging/desktop_image_linux.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

#include "imaging/declared_size.h"
#include "imaging/file_handle.h"
#include "imaging/icon_on_white.h"
#include "imaging/pixel_buffer.h"
#include "imaging/shared_library_linux.h"

namespace {

// Raster formats only: a vector format (SVG) draws at a size of its own
// choosing and may refer to other files. Icons are read one image at a time
// (icon_file_linux.cpp), never whole.
constexpr std::array<std::string_view, 6> kReadFormats = {"bmp", "gif", "tiff", "webp", "pnm", "tga"};

// The library and the GLib it brings cost several milliseconds of start-up
// in every process, while most pictures never need it: it is opened the
// first time a picture does. The GLib functions come with it: the library
// needs them itself.
#define GW_PIXBUF_FUNCTIONS(F)                                                                                 \
  F(gdk_pixbuf_get_file_info) F(gdk_pixbuf_format_get_name) F(gdk_pixbuf_new_from_file) F(gdk_pixbuf_get_width) \
  F(gdk_pixbuf_get_height) F(gdk_pixbuf_get_n_channels) F(gdk_pixbuf_get_bits_per_sample)                      \
  F(gdk_pixbuf_get_has_alpha) F(gdk_pixbuf_get_rowstride) F(gdk_pixbuf_read_pixels) F(g_object_unref) F(g_free)  \
  F(g_error_free) F(gdk_pixbuf_loader_new_with_type) F(gdk_pixbuf_loader_write) F(gdk_pixbuf_loader_close)          \
  F(gdk_pixbuf_loader_get_pixbuf)

struct PixbufFunctions {
  GW_PIXBUF_FUNCTIONS(GW_DECLARE_SHARED_FUNCTION)
};

// Opened once for the process and never closed (GLib keeps its types
// registered until the process ends); threads may ask at once. Nothing when
// the library cannot be loaded.
const PixbufFunctions* Pixbuf() {
  static const BoundLibrary<PixbufFunctions>& opened = *new BoundLibrary<PixbufFunctions>(
      OpenBoundLibrary<PixbufFunctions>("libgdk_pixbuf-2.0.so.0", [](BoundLibrary<PixbufFunctions>& bound) {
        GW_PIXBUF_FUNCTIONS(GW_BIND_SHARED_FUNCTION)
      }));
  std::string unused;
  return opened.Get(unused);
}

struct PixbufUnref {
  void operator()(GdkPixbuf* pixbuf) const { Pixbuf()->g_object_unref(pixbuf); }
};
struct GFree {
  void operator()(gchar* text) const { Pixbuf()->g_free(text); }
};

bool IsReadFormat(const GdkPixbufFormat* format) {
  if (!format) return false;
  std::unique_ptr<gchar, GFree> name(Pixbuf()->gdk_pixbuf_format_get_name(const_cast<GdkPixbufFormat*>(format)));
  for (std::string_view read : kReadFormats) {
    if (name && read == name.get()) return true;
  }
  return false;
}

// The library's loaders allocate what some fields of a file say before they
// check them, even when only asked for the picture's size: those are checked
// first. A file that cannot be opened goes on to the library, which says so.
bool LayoutIsSound(const std::string& path) {
  FileHandle file(std::fopen(path.c_str(), "rb"));
  if (!file) return true;
  return DeclaredLayoutIsSound([&file](std::uint64_t offset, std::span<std::uint8_t> out) {
    return std::fseek(file.get(), static_cast<long>(offset), SEEK_SET) == 0 &&
           std::fread(out.data(), 1, out.size(), file.get()) == out.size();
  });
}

}  // namespace

std::optional<LoadedPicture> LoadDesktopImage(const std::string& path, Transparency transparency) {
  const PixbufFunctions* library = Pixbuf();
  if (!library || !LayoutIsSound(path)) return std::nullopt;
  int declared_width = 0;
  int declared_height = 0;
  const GdkPixbufFormat* format = library->gdk_pixbuf_get_file_info(path.c_str(), &declared_width, &declared_height);
  // The declared size decides before anything is decoded, as it does for
  // the system loaders and the project's decoders.
  if (!IsReadFormat(format) || declared_width <= 0 || declared_height <= 0 ||
      ExceedsImageLimits(static_cast<std::uint32_t>(declared_width), static_cast<std::uint32_t>(declared_height))) {
    return std::nullopt;
  }
  GError* error = nullptr;
  std::unique_ptr<GdkPixbuf, PixbufUnref> pixbuf(library->gdk_pixbuf_new_from_file(path.c_str(), &error));
  if (error) library->g_error_free(error);
  if (!pixbuf) return std::nullopt;
  const int width = library->gdk_pixbuf_get_width(pixbuf.get());
  const int height = library->gdk_pixbuf_get_height(pixbuf.get());
  const int channels = library->gdk_pixbuf_get_n_channels(pixbuf.get());
  if (width <= 0 || height <= 0 || library->gdk_pixbuf_get_bits_per_sample(pixbuf.get()) != 8 || channels < 3 ||
      ExceedsImageLimits(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height))) {
    return std::nullopt;
  }
  const bool blend = transparency == Transparency::kOnWhite && library->gdk_pixbuf_get_has_alpha(pixbuf.get());
  const std::size_t stride = static_cast<std::size_t>(library->gdk_pixbuf_get_rowstride(pixbuf.get()));
  const guchar* rows = library->gdk_pixbuf_read_pixels(pixbuf.get());
  LoadedPicture picture{width, height, {}};
  picture.pixels.resize(static_cast<std::size_t>(width) * height);
  ColorRef* out = picture.pixels.data();
  for (int y = 0; y < height; ++y) {
    const guchar* p = rows + y * stride;
    for (int x = 0; x < width; ++x, p += channels) {
      if (blend) {
        *out++ = BlendedOnWhite(p[0], p[1], p[2], p[3]);
      } else {
        *out++ = MakeColor(p[0], p[1], p[2]);
      }
    }
  }
  return picture;
}

struct DesktopImageDecoder::Loader {
  GdkPixbufLoader* loader = nullptr;
  bool failed = false;
  bool closed = false;
};

DesktopImageDecoder::DesktopImageDecoder(const char* format) : loader_(std::make_unique<Loader>()) {
  const PixbufFunctions* library = Pixbuf();
  GError* error = nullptr;
  if (library) loader_->loader = library->gdk_pixbuf_loader_new_with_type(format, &error);
  if (error) library->g_error_free(error);
  loader_->failed = loader_->loader == nullptr;
}

DesktopImageDecoder::~DesktopImageDecoder() {
  if (loader_->loader) {
    // A loader is closed before it goes, whatever became of its bytes.
    if (!loader_->closed) {
      GError* error = nullptr;
      Pixbuf()->gdk_pixbuf_loader_close(loader_->loader, &error);
      if (error) Pixbuf()->g_error_free(error);
    }
    Pixbuf()->g_object_unref(loader_->loader);
  }
}

bool DesktopImageDecoder::Write(std::span<const std::uint8_t> bytes) {
  if (loader_->failed || loader_->closed) return false;
  GError* error = nullptr;
  if (!bytes.empty() && !Pixbuf()->gdk_pixbuf_loader_write(loader_->loader, bytes.data(), bytes.size(), &error)) {
    loader_->failed = true;
  }
  if (error) Pixbuf()->g_error_free(error);
  return !loader_->failed;
}

std::optional<DecodedRows> DesktopImageDecoder::Finish() {
  if (loader_->failed || loader_->closed) return std::nullopt;
  const PixbufFunctions* library = Pixbuf();
  GError* error = nullptr;
  loader_->closed = true;
  const bool closed = library->gdk_pixbuf_loader_close(loader_->loader, &error);
  if (error) library->g_error_free(error);
  GdkPixbuf* pixbuf = closed ? library->gdk_pixbuf_loader_get_pixbuf(loader_->loader) : nullptr;
  if (!pixbuf || library->gdk_pixbuf_get_bits_per_sample(pixbuf) != 8) return std::nullopt;
  DecodedRows rows;
  rows.width = library->gdk_pixbuf_get_width(pixbuf);
  rows.height = library->gdk_pixbuf_get_height(pixbuf);
  rows.channels = library->gdk_pixbuf_get_n_channels(pixbuf);
  rows.stride = static_cast<std::size_t>(library->gdk_pixbuf_get_rowstride(pixbuf));
  rows.pixels = library->gdk_pixbuf_read_pixels(pixbuf);
  if (rows.width <= 0 || rows.height <= 0 || rows.channels < 3 || rows.channels > 4 || !rows.pixels) return std::nullopt;
  return rows;
}
