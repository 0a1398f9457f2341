#pragma once
// Pictures put into image slots for the engine's Windows tests.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "../native/engine_test_support.h"
#include "imaging/drawing.h"

// A display-compatible picture in `slot` holding exactly `picture`'s pixels.
inline void PutPicture(int slot, const TestPicture& picture) {
  ASSERT_NE(NewImage(slot, picture.width, picture.height), nullptr);
  ASSERT_TRUE(WriteImageRows(slot, 0, picture.height, picture.pixels));
}

// A 32 x 32 icon in `slot`, as the image loader leaves an icon file: the
// colors of `colors` (black when empty), transparent in its top
// `transparent_rows` rows (the mask set, the color black there).
inline void PutIcon(int slot, const TestPicture& colors = {}, int transparent_rows = 0) {
  constexpr int kScratch = 41;
  ReleaseImage(slot);
  TestPicture picture = colors.pixels.empty() ? TestPicture{32, 32, std::vector<ColorRef>(32 * 32, kBlack)} : colors;
  for (int i = 0; i < 32 * transparent_rows; ++i) picture.pixels[i] = kBlack;
  PutPicture(kScratch, picture);
  std::vector<std::uint8_t> mask_bits(4 * 32, 0);
  std::fill(mask_bits.begin(), mask_bits.begin() + 4 * transparent_rows, 0xFF);
  HBITMAP mask = CreateBitmap(32, 32, 1, 1, mask_bits.data());
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmMask = mask;
  info.hbmColor = static_cast<HBITMAP>(ImageSlotRecord(kScratch).handle);
  HICON icon = CreateIconIndirect(&info);  // copies both bitmaps
  DeleteObject(mask);
  ReleaseImage(kScratch);
  ASSERT_NE(icon, nullptr);
  ImageSlot& record = ImageSlotRecord(slot);
  record.handle = icon;
  record.icon = true;
  DescribeImage(record);
  MakeCurrentImage(slot);
}

inline std::vector<ColorRef> PixelsOfSlot(int slot) {
  std::vector<ColorRef> pixels;
  SelectImage(slot);
  EXPECT_TRUE(ReadImageRows(slot, 0, CurrentImageHeight(), pixels));
  return pixels;
}
