// gw_reduced_decode: how far a JPEG decoded at a reduced scale and then
// resized is from the full decode resized to the same size.
//   gw_reduced_decode PHOTO.jpg COLUMNS...
// For each column count: the divisor the conversion picks, and the largest
// and mean difference of a red, green or blue component over the resized
// picture (the conversion's resampler on both).
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

// After <cstdio>: the header needs size_t and FILE.
#include <jpeglib.h>

#include "engine/picture_conversion.h"
#include "engine/resampling.h"

namespace {

struct Decoded {
  int width = 0;
  int height = 0;
  std::vector<ColorRef> pixels;
};

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// The decoder's own settings: accurate integer DCT, RGB out.
bool Decode(const char* path, unsigned divisor, Decoded& decoded) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
  if (!file) return false;
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file.get());
  jpeg_read_header(&info, TRUE);
  info.dct_method = JDCT_ISLOW;
  info.out_color_space = JCS_RGB;
  info.scale_num = 1;
  info.scale_denom = divisor;
  jpeg_start_decompress(&info);
  decoded.width = static_cast<int>(info.output_width);
  decoded.height = static_cast<int>(info.output_height);
  decoded.pixels.resize(static_cast<std::size_t>(decoded.width) * decoded.height);
  std::vector<unsigned char> row(static_cast<std::size_t>(decoded.width) * 3);
  while (info.output_scanline < info.output_height) {
    const int y = static_cast<int>(info.output_scanline);
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&info, rows, 1);
    for (int x = 0; x < decoded.width; ++x) {
      decoded.pixels[static_cast<std::size_t>(y) * decoded.width + x] =
          MakeColor(row[3 * x], row[3 * x + 1], row[3 * x + 2]);
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

std::vector<ColorRef> Resized(const Decoded& picture, PictureSize target) {
  StreamingResampler resampler(picture.width, picture.height, target.width, target.height);
  resampler.TakeRows(0, picture.height, picture.pixels.data());
  return resampler.Finish();
}

int Difference(unsigned a, unsigned b) { return std::abs(static_cast<int>(a) - static_cast<int>(b)); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: gw_reduced_decode PHOTO.jpg COLUMNS...\n");
    return 2;
  }
  Decoded full;
  if (!Decode(argv[1], 1, full)) {
    std::fprintf(stderr, "gw_reduced_decode: cannot read %s\n", argv[1]);
    return 1;
  }
  for (int i = 2; i < argc; ++i) {
    const TextSize asked{std::atoi(argv[i]), 0};
    const PictureSize target = ResizedPictureSize(full.width, full.height, asked);
    PictureSettings settings;
    settings.size = asked;
    PictureConversion conversion(settings);
    const unsigned divisor =
        conversion.Reduction()(static_cast<std::uint32_t>(full.width), static_cast<std::uint32_t>(full.height));
    Decoded reduced;
    Decode(argv[1], divisor, reduced);
    const std::vector<ColorRef> a = Resized(full, target);
    const std::vector<ColorRef> b = Resized(reduced, target);
    int largest = 0;
    double sum = 0;
    for (std::size_t p = 0; p < a.size(); ++p) {
      for (const int d : {Difference(RedOf(a[p]), RedOf(b[p])), Difference(GreenOf(a[p]), GreenOf(b[p])),
                          Difference(BlueOf(a[p]), BlueOf(b[p]))}) {
        largest = std::max(largest, d);
        sum += d;
      }
    }
    std::printf("--columns %-4s %d x %d from 1/%u (%d x %d): largest difference %d, mean %.3f per component\n", argv[i],
                target.width, target.height, divisor, reduced.width, reduced.height, largest, sum / (3.0 * a.size()));
  }
  return 0;
}
