// glyphwright-cli pixels PICTURE OUT.ppm: loads a picture exactly as the
// application does and writes what ReadPixel sees for every pixel as a binary
// PPM, so tests and users can see what the program sees.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "imaging/drawing.h"
#include "imaging/image_loader.h"
#include "imaging/image_slots.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Rows read from the bitmap at a time: a few megabytes of colours at most.
constexpr int kRowsPerRead = 64;

bool WritePixels(std::FILE* out, int width, int height) {
  if (std::fprintf(out, "P6\n%d %d\n255\n", width, height) < 0) return false;
  std::vector<ColorRef> colours;
  std::vector<unsigned char> bytes;
  for (int y0 = 0; y0 < height; y0 += kRowsPerRead) {
    const int rows = std::min(kRowsPerRead, height - y0);
    if (!ReadImageRows(IMAGE_SOURCE, y0, rows, colours)) return false;
    bytes.clear();
    for (const ColorRef colour : colours) {
      bytes.push_back(static_cast<unsigned char>(RedOf(colour)));
      bytes.push_back(static_cast<unsigned char>(GreenOf(colour)));
      bytes.push_back(static_cast<unsigned char>(BlueOf(colour)));
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) return false;
  }
  return true;
}

// One picture into one PPM file; false after printing why not.
bool ConvertPicture(const std::string& picture, const std::string& output) {
  if (!LoadImageFile(IMAGE_SOURCE, picture.c_str())) {
    std::fprintf(stderr, "glyphwright-cli pixels: cannot load the picture '%s'\n", picture.c_str());
    return false;
  }
  const int width = CurrentImageWidth();
  const int height = CurrentImageHeight();
  std::unique_ptr<std::FILE, FileCloser> out(std::fopen(output.c_str(), "wb"));
  if (!out) {
    std::fprintf(stderr, "glyphwright-cli pixels: cannot create '%s'\n", output.c_str());
    return false;
  }
  const bool written = WritePixels(out.get(), width, height);
  if (!written || std::fclose(out.release()) != 0) {
    std::fprintf(stderr, "glyphwright-cli pixels: cannot write '%s'\n", output.c_str());
    std::remove(output.c_str());
    return false;
  }
  std::printf("%s: %d x %d\n", picture.c_str(), width, height);
  return true;
}

// Several pairs may follow one another: one start-up serves them all.
int RunPixels(const std::vector<std::string>& args) {
  if (args.empty() || args.size() % 2 != 0) {
    std::fprintf(stderr, "glyphwright-cli pixels: expects PICTURE OUT.ppm [PICTURE OUT.ppm]...\n");
    return 2;
  }
  StartCliLayers();
  int failures = 0;
  for (std::size_t i = 0; i < args.size(); i += 2) failures += !ConvertPicture(args[i], args[i + 1]);
  std::fflush(stdout);
  return failures == 0 ? 0 : 1;
}

const CliCommandRegistration kPixels(
    {"pixels", "pixels PICTURE OUT.ppm...   write each loaded picture's pixels as a binary PPM", RunPixels});

}  // namespace
