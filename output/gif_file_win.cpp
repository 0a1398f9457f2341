// The Windows build writes no animations (--format gif is refused there).
#include "output/gif_file.h"

std::unique_ptr<GifFile> OpenGifFile(std::FILE*, int, int, int, std::string& error) {
  error = "this build does not write GIF animations";
  return nullptr;
}

std::optional<IndexedImage> QuantizeColors(const RgbPicture&, std::string& error) {
  error = "this build does not write GIF animations";
  return std::nullopt;
}
