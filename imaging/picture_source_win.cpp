// Pictures load into the source slot exactly as "Load image" loads them, so
// the console program sees what the application sees.
#include "imaging/picture_source.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "imaging/drawing.h"
#include "imaging/image_loader.h"
#include "imaging/image_slots.h"

namespace {

// Rows read from the bitmap at a time: a few megabytes of colors at most.
constexpr int kRowsPerRead = 64;

// The source slot is the process's one: a picture holds it from its load
// until it is destroyed, so pictures opened on several threads take turns.
std::mutex g_source_slot;

class SlotPicture : public PictureSource {
 public:
  SlotPicture(std::unique_lock<std::mutex> slot, int width, int height)
      : slot_(std::move(slot)), width_(width), height_(height) {}
  int width() const override { return width_; }
  int height() const override { return height_; }

  bool ReadRows(const RowsTaker& take) override {
    std::vector<ColorRef> pixels;
    for (int y0 = 0; y0 < height_; y0 += kRowsPerRead) {
      const int rows = std::min(kRowsPerRead, height_ - y0);
      if (!ReadImageRows(IMAGE_SOURCE, y0, rows, pixels)) return false;
      take(y0, rows, pixels.data());
    }
    return true;
  }

 private:
  std::unique_lock<std::mutex> slot_;
  int width_;
  int height_;
};

}  // namespace

std::unique_ptr<PictureSource> OpenPicture(const std::string& path, const DecodeReduction& reduction) {
  std::unique_lock<std::mutex> slot(g_source_slot);
  if (!LoadImageFile(IMAGE_SOURCE, path.c_str(), reduction)) return nullptr;
  return std::make_unique<SlotPicture>(std::move(slot), CurrentImageWidth(), CurrentImageHeight());
}

std::unique_ptr<PictureSource> OpenPictureBytes(std::span<const std::uint8_t> /*bytes*/,
                                                const DecodeReduction& /*reduction*/) {
  return nullptr;
}
