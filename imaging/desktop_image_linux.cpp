#include "imaging/desktop_image_linux.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <array>
#include <cstring>
#include <memory>
#include <string_view>

#include "imaging/pixel_buffer.h"

namespace {

// Raster formats only: a vector format (SVG) draws at a size of its own
// choosing and may refer to other files.
constexpr std::array<std::string_view, 7> kReadFormats = {"bmp", "ico", "gif", "tiff", "webp", "pnm", "tga"};

struct PixbufUnref {
  void operator()(GdkPixbuf* pixbuf) const { g_object_unref(pixbuf); }
};

bool IsReadFormat(const GdkPixbufFormat* format) {
  if (!format) return false;
  std::unique_ptr<gchar, decltype(&g_free)> name(gdk_pixbuf_format_get_name(const_cast<GdkPixbufFormat*>(format)),
                                                 g_free);
  for (std::string_view read : kReadFormats) {
    if (name && read == name.get()) return true;
  }
  return false;
}

// Over white: what the icon drawing gives for a partly transparent pixel,
// rounded to nearest.
constexpr unsigned OnWhite(unsigned component, unsigned alpha) {
  return (component * alpha + 255u * (255u - alpha) + 127u) / 255u;
}

}  // namespace

std::optional<LoadedPicture> LoadDesktopImage(const std::string& path, Transparency transparency) {
  int declared_width = 0;
  int declared_height = 0;
  const GdkPixbufFormat* format = gdk_pixbuf_get_file_info(path.c_str(), &declared_width, &declared_height);
  // The declared size decides before anything is decoded, as it does for
  // the system loaders and the project's decoders.
  if (!IsReadFormat(format) || declared_width <= 0 || declared_height <= 0 ||
      ExceedsImageLimits(static_cast<std::uint32_t>(declared_width), static_cast<std::uint32_t>(declared_height))) {
    return std::nullopt;
  }
  GError* error = nullptr;
  std::unique_ptr<GdkPixbuf, PixbufUnref> pixbuf(gdk_pixbuf_new_from_file(path.c_str(), &error));
  if (error) g_error_free(error);
  if (!pixbuf) return std::nullopt;
  const int width = gdk_pixbuf_get_width(pixbuf.get());
  const int height = gdk_pixbuf_get_height(pixbuf.get());
  const int channels = gdk_pixbuf_get_n_channels(pixbuf.get());
  if (width <= 0 || height <= 0 || gdk_pixbuf_get_bits_per_sample(pixbuf.get()) != 8 || channels < 3 ||
      ExceedsImageLimits(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height))) {
    return std::nullopt;
  }
  const bool blend = transparency == Transparency::kOnWhite && gdk_pixbuf_get_has_alpha(pixbuf.get());
  const std::size_t stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(pixbuf.get()));
  const guchar* rows = gdk_pixbuf_read_pixels(pixbuf.get());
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
