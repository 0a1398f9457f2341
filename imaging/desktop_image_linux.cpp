#include "imaging/desktop_image_linux.h"

#include <dlfcn.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

#include "imaging/declared_size.h"
#include "imaging/file_handle.h"
#include "imaging/pixel_buffer.h"

namespace {

// Raster formats only: a vector format (SVG) draws at a size of its own
// choosing and may refer to other files.
constexpr std::array<std::string_view, 7> kReadFormats = {"bmp", "ico", "gif", "tiff", "webp", "pnm", "tga"};

// The library and the GLib it brings cost several milliseconds of start-up
// in every process, while most pictures never need it: it is opened the
// first time a picture does.
struct PixbufLibrary {
  decltype(&gdk_pixbuf_get_file_info) get_file_info = nullptr;
  decltype(&gdk_pixbuf_format_get_name) format_get_name = nullptr;
  decltype(&gdk_pixbuf_new_from_file) new_from_file = nullptr;
  decltype(&gdk_pixbuf_get_width) get_width = nullptr;
  decltype(&gdk_pixbuf_get_height) get_height = nullptr;
  decltype(&gdk_pixbuf_get_n_channels) get_n_channels = nullptr;
  decltype(&gdk_pixbuf_get_bits_per_sample) get_bits_per_sample = nullptr;
  decltype(&gdk_pixbuf_get_has_alpha) get_has_alpha = nullptr;
  decltype(&gdk_pixbuf_get_rowstride) get_rowstride = nullptr;
  decltype(&gdk_pixbuf_read_pixels) read_pixels = nullptr;
  decltype(&g_object_unref) object_unref = nullptr;
  decltype(&g_free) free = nullptr;
  decltype(&g_error_free) error_free = nullptr;
  bool loaded = false;
};

template <typename Function>
bool Bind(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

// Opened once for the process (the handle stays open); threads may ask at once.
const PixbufLibrary& Pixbuf() {
  static const PixbufLibrary library = [] {
    PixbufLibrary bound;
    // The GLib functions come with it: the library needs them itself.
    void* handle = dlopen("libgdk_pixbuf-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!handle) return bound;
    bound.loaded = Bind(handle, "gdk_pixbuf_get_file_info", bound.get_file_info) &&
                   Bind(handle, "gdk_pixbuf_format_get_name", bound.format_get_name) &&
                   Bind(handle, "gdk_pixbuf_new_from_file", bound.new_from_file) &&
                   Bind(handle, "gdk_pixbuf_get_width", bound.get_width) &&
                   Bind(handle, "gdk_pixbuf_get_height", bound.get_height) &&
                   Bind(handle, "gdk_pixbuf_get_n_channels", bound.get_n_channels) &&
                   Bind(handle, "gdk_pixbuf_get_bits_per_sample", bound.get_bits_per_sample) &&
                   Bind(handle, "gdk_pixbuf_get_has_alpha", bound.get_has_alpha) &&
                   Bind(handle, "gdk_pixbuf_get_rowstride", bound.get_rowstride) &&
                   Bind(handle, "gdk_pixbuf_read_pixels", bound.read_pixels) &&
                   Bind(handle, "g_object_unref", bound.object_unref) && Bind(handle, "g_free", bound.free) &&
                   Bind(handle, "g_error_free", bound.error_free);
    return bound;
  }();
  return library;
}

struct PixbufUnref {
  void operator()(GdkPixbuf* pixbuf) const { Pixbuf().object_unref(pixbuf); }
};
struct GFree {
  void operator()(gchar* text) const { Pixbuf().free(text); }
};

bool IsReadFormat(const GdkPixbufFormat* format) {
  if (!format) return false;
  std::unique_ptr<gchar, GFree> name(Pixbuf().format_get_name(const_cast<GdkPixbufFormat*>(format)));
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

// Over white: what the icon drawing gives for a partly transparent pixel,
// rounded to nearest.
constexpr unsigned OnWhite(unsigned component, unsigned alpha) {
  return (component * alpha + 255u * (255u - alpha) + 127u) / 255u;
}

}  // namespace

std::optional<LoadedPicture> LoadDesktopImage(const std::string& path, Transparency transparency) {
  const PixbufLibrary& pixbuf_library = Pixbuf();
  if (!pixbuf_library.loaded || !LayoutIsSound(path)) return std::nullopt;
  int declared_width = 0;
  int declared_height = 0;
  const GdkPixbufFormat* format = pixbuf_library.get_file_info(path.c_str(), &declared_width, &declared_height);
  // The declared size decides before anything is decoded, as it does for
  // the system loaders and the project's decoders.
  if (!IsReadFormat(format) || declared_width <= 0 || declared_height <= 0 ||
      ExceedsImageLimits(static_cast<std::uint32_t>(declared_width), static_cast<std::uint32_t>(declared_height))) {
    return std::nullopt;
  }
  GError* error = nullptr;
  std::unique_ptr<GdkPixbuf, PixbufUnref> pixbuf(pixbuf_library.new_from_file(path.c_str(), &error));
  if (error) pixbuf_library.error_free(error);
  if (!pixbuf) return std::nullopt;
  const int width = pixbuf_library.get_width(pixbuf.get());
  const int height = pixbuf_library.get_height(pixbuf.get());
  const int channels = pixbuf_library.get_n_channels(pixbuf.get());
  if (width <= 0 || height <= 0 || pixbuf_library.get_bits_per_sample(pixbuf.get()) != 8 || channels < 3 ||
      ExceedsImageLimits(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height))) {
    return std::nullopt;
  }
  const bool blend = transparency == Transparency::kOnWhite && pixbuf_library.get_has_alpha(pixbuf.get());
  const std::size_t stride = static_cast<std::size_t>(pixbuf_library.get_rowstride(pixbuf.get()));
  const guchar* rows = pixbuf_library.read_pixels(pixbuf.get());
  LoadedPicture picture{width, height, {}};
  picture.pixels.resize(static_cast<std::size_t>(width) * height);
  ColorRef* out = picture.pixels.data();
  for (int y = 0; y < height; ++y) {
    const guchar* p = rows + y * stride;
    for (int x = 0; x < width; ++x, p += channels) {
      if (blend) {
        *out++ = MakeColor(OnWhite(p[0], p[3]), OnWhite(p[1], p[3]), OnWhite(p[2], p[3]));
      } else {
        *out++ = MakeColor(p[0], p[1], p[2]);
      }
    }
  }
  return picture;
}
