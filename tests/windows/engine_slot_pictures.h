#pragma once
// Pictures put into image slots for the engine's Windows tests.
#include <gtest/gtest.h>

#include <windows.h>

#include "../native/engine_test_support.h"
#include "imaging/drawing.h"

// A display-compatible picture in `slot` holding exactly `picture`'s pixels.
inline void PutPicture(int slot, const TestPicture& picture) {
  ASSERT_NE(NewImage(slot, picture.width, picture.height), nullptr);
  ASSERT_TRUE(WriteImageRows(slot, 0, picture.height, picture.pixels));
}

// A 32 x 32 icon in `slot`, as the image loader leaves an icon file.
inline void PutIcon(int slot) {
  ReleaseImage(slot);
  HDC screen = GetDC(nullptr);
  HBITMAP colour = CreateCompatibleBitmap(screen, 32, 32);
  ReleaseDC(nullptr, screen);
  HBITMAP mask = CreateBitmap(32, 32, 1, 1, nullptr);
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmMask = mask;
  info.hbmColor = colour;
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(colour);
  DeleteObject(mask);
  ASSERT_NE(icon, nullptr);
  ImageSlot& record = ImageSlotRecord(slot);
  record.handle = icon;
  DescribeImage(record);
  MakeCurrentImage(slot);
}

inline std::vector<ColorRef> PixelsOfSlot(int slot) {
  std::vector<ColorRef> pixels;
  SelectImage(slot);
  EXPECT_TRUE(ReadImageRows(slot, 0, CurrentImageHeight(), pixels));
  return pixels;
}
