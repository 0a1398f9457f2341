/*
 * Turns timed RGB pictures into GIF frames, holding one picture back because its delay is known
 * only once a later one or the end arrives. Add compares each new picture with the held one, then
 * drops it, swaps it in or has the held one written; Finish writes the last and closes the file.
 * WritePending opens the file at the first frame written, and takes exact colors where
 * IndexExactly finds them, quantized ones otherwise.
 */
#include "output/animated_gif.h"

#include <algorithm>
#include <array>
#include <cmath>

std::optional<IndexedImage> IndexExactly(const RgbPicture& picture) {
  const std::size_t count = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
  IndexedImage image{0, 0, picture.width, picture.height, {}, std::vector<std::uint8_t>(count)};
  // Open addressing on 0xRRGGBB, four times the palette's room: short probes.
  constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
  constexpr int kSlotBits = 10;
  std::array<std::uint32_t, 1u << kSlotBits> keys;
  std::array<std::uint8_t, 1u << kSlotBits> values{};
  keys.fill(kEmpty);
  // Cells paint runs of one color: the last one saves most look-ups.
  std::uint32_t last = kEmpty;
  std::uint8_t last_index = 0;
  const std::uint8_t* rgb = picture.pixels.data();
  for (std::size_t i = 0; i < count; ++i, rgb += 3) {
    // At most 0xFFFFFF, so no color equals kEmpty and the first pixel always takes the look-up.
    const std::uint32_t key = std::uint32_t{rgb[0]} << 16 | std::uint32_t{rgb[1]} << 8 | rgb[2];
    if (key != last) {
      // The product wraps at 32 bits and its top 10 bits pick the slot: key 0 gives 0, key 1 gives
      // 632.
      std::uint32_t slot = (key * 2654435761u) >> (32 - kSlotBits);
      while (keys[slot] != kEmpty && keys[slot] != key) slot = (slot + 1) & ((1u << kSlotBits) - 1);
      if (keys[slot] == kEmpty) {
        // Stopping at the 257th color keeps indexes within a byte and the table at most a quarter
        // full, so a probe always meets its key or an empty slot.
        if (image.palette.size() == 256) return std::nullopt;
        keys[slot] = key;
        values[slot] = static_cast<std::uint8_t>(image.palette.size());
        image.palette.push_back({rgb[0], rgb[1], rgb[2]});
      }
      last = key;
      last_index = values[slot];
    }
    image.indexes[i] = last_index;
  }
  return image;
}

int CentisecondsBetween(double from, double to) {
  const double hundredths = std::round(to * 100) - std::round(from * 100);
  // An end before the start gives 0; 65535 is the most a GIF's 16-bit delay holds.
  return static_cast<int>(std::clamp(hundredths, 0.0, 65535.0));
}

bool AnimatedGif::Add(RgbPicture picture, double time, std::string& error) {
  if (pending_) {
    const bool same = pending_->width == picture.width && pending_->height == picture.height &&
                      pending_->pixels == picture.pixels;
    if (same) return true;
    // pending_time_ stays as it was, so quick pictures add up: held from 0.00, one at 0.01
    // replaces it, one at 0.02 has it written.
    if (CentisecondsBetween(pending_time_, time) < kShortestGifDelay) {
      pending_ = std::move(picture);  // shown from the time of the one it replaces
      return true;
    }
    if (!WritePending(time, error)) return false;
  }
  pending_ = std::move(picture);
  pending_time_ = time;
  return true;
}

bool AnimatedGif::Finish(double end, std::string& error) {
  if (pending_ && !WritePending(end, error)) return false;
  // Without a single frame no file was opened, and that counts as success.
  return file_ ? file_->Close(error) : true;
}

bool AnimatedGif::WritePending(double end, std::string& error) {
  const RgbPicture& picture = *pending_;
  if (!file_) {
    if (picture.width > kMaxGifSide || picture.height > kMaxGifSide) {
      error = "the art is too large for a GIF (" + std::to_string(picture.width) + " x " +
              std::to_string(picture.height) + " pixels; at most " + std::to_string(kMaxGifSide) + " a side)";
      return false;
    }
    file_ = OpenGifFile(out_, picture.width, picture.height, loops_, error);
    if (!file_) return false;
  }
  std::optional<IndexedImage> image = IndexExactly(picture);
  if (!image) image = QuantizeColors(picture, error);
  if (!image) return false;
  return file_->Put(*image, CentisecondsBetween(pending_time_, end), error);
}
