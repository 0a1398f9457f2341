// The drawing layer over real GDI: slots, pixels, text, scaling and the bulk read.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "imaging/drawing.h"

namespace {

constexpr int kSlot = 30;  // beyond the initial table, so growth is exercised too

// Starts a drawing on a fresh picture of the given size in kSlot.
void DrawOnNewImage(int width, int height) {
  ASSERT_NE(NewImage(kSlot, width, height), nullptr);
  ASSERT_NE(BeginDrawing(CurrentImageTarget()), nullptr);
}

std::vector<ColorRef> ReadAllPixels(int width, int height) {
  std::vector<ColorRef> pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels.push_back(ReadPixel(x, y));
  return pixels;
}

class DrawingTest : public ::testing::Test {
 protected:
  void TearDown() override {
    EndDrawing();
    ReleaseImage(kSlot);
  }
};

TEST_F(DrawingTest, NewImageIsBlackAndWhiteFillReadsBack) {
  DrawOnNewImage(8, 13);
  EXPECT_EQ(CurrentImageWidth(), 8);
  EXPECT_EQ(CurrentImageHeight(), 13);
  for (ColorRef c : ReadAllPixels(8, 13)) ASSERT_EQ(c, kBlack);
  FillBox(0, 0, 8, 13, kWhite);
  for (ColorRef c : ReadAllPixels(8, 13)) ASSERT_EQ(c, kWhite);
}

TEST_F(DrawingTest, ReadsOutsideThePictureOrWithoutDrawingGiveInvalid) {
  DrawOnNewImage(8, 13);
  struct Case { int x, y; } cases[] = {{8, 0}, {0, 13}, {-1, 0}, {0, -1}, {100, 100}};
  for (const Case& c : cases) EXPECT_EQ(ReadPixel(c.x, c.y), kInvalidColor) << c.x << "," << c.y;
  EXPECT_EQ(ComponentSum(ReadPixel(8, 0)), 765u);
  EndDrawing();
  EXPECT_EQ(ReadPixel(0, 0), kInvalidColor);
  EXPECT_EQ(MeasureString("abc"), 0);
}

TEST_F(DrawingTest, FillBoxOfOnePixelSetsExactlyOnePixel) {
  DrawOnNewImage(5, 5);
  FillBox(2, 3, 1, 1, MakeColor(10, 20, 30));
  const std::vector<ColorRef> pixels = ReadAllPixels(5, 5);
  for (int i = 0; i < 25; ++i) EXPECT_EQ(pixels[i], i == 3 * 5 + 2 ? MakeColor(10, 20, 30) : kBlack) << i;
}

TEST_F(DrawingTest, FillBoxCoversExactlyWidthByHeight) {
  DrawOnNewImage(6, 6);
  FillBox(1, 2, 3, 2, MakeColor(0, 200, 0));
  const std::vector<ColorRef> pixels = ReadAllPixels(6, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      const bool inside = x >= 1 && x < 4 && y >= 2 && y < 4;
      EXPECT_EQ(pixels[y * 6 + x], inside ? MakeColor(0, 200, 0) : kBlack) << x << "," << y;
    }
}

TEST_F(DrawingTest, SecondDrawStringContinuesWhereTheFirstEnded) {
  DrawOnNewImage(80, 20);
  FillBox(0, 0, 80, 20, kWhite);
  SetTextPosition(0, 0);
  DrawString("Ab");
  DrawString("cd");
  const std::vector<ColorRef> joined = ReadAllPixels(80, 20);

  FillBox(0, 0, 80, 20, kWhite);
  const int first_width = MeasureString("Ab");
  ASSERT_GT(first_width, 0);
  SetTextPosition(0, 0);
  DrawString("Ab");
  SetTextPosition(first_width, 0);
  DrawString("cd");
  EXPECT_EQ(ReadAllPixels(80, 20), joined);
  EXPECT_EQ(MeasureString(""), 0);
}

TEST_F(DrawingTest, DrawImageScaledCopiesSameSizeAndStretchesOtherwise) {
  constexpr int kSource = 31;
  // A source picture with a distinct color in every pixel.
  ASSERT_NE(NewImage(kSource, 285, 273), nullptr);
  BeginDrawing(CurrentImageTarget());
  for (int y = 0; y < 273; y += 7)
    for (int x = 0; x < 285; x += 5) WritePixel(x, y, MakeColor(x % 256, y % 256, (x + y) % 256));
  const std::vector<ColorRef> source = ReadAllPixels(285, 273);
  EndDrawing();

  DrawOnNewImage(285, 273);
  DrawImageScaled(SelectImage(kSource), 0, 0, 285, 273);
  EXPECT_EQ(ReadAllPixels(285, 273), source);

  // A 2 x 1 source stretched: left half red, right half blue, the whole rectangle covered.
  ASSERT_NE(NewImage(kSource, 2, 1), nullptr);
  BeginDrawing(CurrentImageTarget());
  WritePixel(0, 0, MakeColor(255, 0, 0));
  WritePixel(1, 0, MakeColor(0, 0, 255));
  EndDrawing();
  DrawOnNewImage(285, 273);
  DrawImageScaled(SelectImage(kSource), 0, 0, 285, 273);
  EXPECT_EQ(ReadPixel(0, 0), MakeColor(255, 0, 0));
  EXPECT_EQ(ReadPixel(0, 272), MakeColor(255, 0, 0));
  EXPECT_EQ(ReadPixel(284, 0), MakeColor(0, 0, 255));
  EXPECT_EQ(ReadPixel(284, 272), MakeColor(0, 0, 255));
  ReleaseImage(kSource);
}

TEST_F(DrawingTest, SlotsReplaceAndReleaseTheirPictures) {
  HBITMAP first = NewImage(kSlot, 4, 4);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(HasImage(kSlot));
  HBITMAP second = NewImage(kSlot, 4, 4);
  EXPECT_NE(second, nullptr);
  EXPECT_EQ(GetObjectType(first), 0u) << "the first picture must be deleted";
  ReleaseImage(kSlot);
  EXPECT_FALSE(HasImage(kSlot));
  EXPECT_EQ(SelectImage(kSlot), nullptr);
  EXPECT_FALSE(HasImage(500));
}

TEST_F(DrawingTest, NewFontAsksForThirteenPixelsAtNinetySixDpi) {
  HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  const int dpi = GetDeviceCaps(display, LOGPIXELSY);
  DeleteDC(display);
  ASSERT_EQ(dpi, 96) << "the test environment runs at 96 dpi";
  HFONT font = NewFont(40, "Lucida Console", 10);
  ASSERT_NE(font, nullptr);
  LOGFONTA description{};
  ASSERT_NE(GetObjectA(font, sizeof description, &description), 0);
  EXPECT_EQ(description.lfHeight, -13);
  EXPECT_STREQ(description.lfFaceName, "Lucida Console");
  EXPECT_EQ(FontHandle(40), font);
  HFONT replacement = NewFont(40, "Lucida Console", 12);
  EXPECT_EQ(GetObjectType(font), 0u) << "the old font must be deleted";
  EXPECT_EQ(FontHandle(40), replacement);
  EXPECT_EQ(FontHandle(41), nullptr);
}

TEST_F(DrawingTest, BulkReadEqualsReadPixel) {
  struct Size { int width, height; } sizes[] = {{1, 1}, {3, 2}, {37, 29}, {285, 273}};
  std::mt19937 random(7);
  for (const Size& size : sizes) {
    DrawOnNewImage(size.width, size.height);
    for (int y = 0; y < size.height; ++y)
      for (int x = 0; x < size.width; ++x) WritePixel(x, y, random() & 0xFFFFFFu);
    const std::vector<ColorRef> expected = ReadAllPixels(size.width, size.height);
    EndDrawing();
    std::vector<ColorRef> whole;
    ASSERT_TRUE(ReadImageRows(kSlot, 0, size.height, whole));
    EXPECT_EQ(whole, expected) << size.width << "x" << size.height;
    // Bands of 13 rows, the way the conversion reads.
    for (int y0 = 0; y0 < size.height; y0 += 13) {
      const int rows = std::min(13, size.height - y0);
      std::vector<ColorRef> band;
      ASSERT_TRUE(ReadImageRows(kSlot, y0, rows, band));
      const std::vector<ColorRef> want(expected.begin() + y0 * size.width,
                                       expected.begin() + (y0 + rows) * size.width);
      EXPECT_EQ(band, want) << size.width << "x" << size.height << " rows from " << y0;
    }
  }
  std::vector<ColorRef> out;
  EXPECT_FALSE(ReadImageRows(kSlot, 270, 13, out)) << "rows beyond the picture";
  EXPECT_FALSE(ReadImageRows(499, 0, 1, out)) << "an empty slot";
}

TEST_F(DrawingTest, BulkWriteEqualsWritePixel) {
  DrawOnNewImage(9, 14);
  EndDrawing();
  std::vector<ColorRef> pixels(9 * 14);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (i % 3 == 0) ? kWhite : MakeColor(i % 256, 7, 200);
  ASSERT_TRUE(WriteImageRows(kSlot, 0, 14, pixels));
  SelectImage(kSlot);
  BeginDrawing(CurrentImageTarget());
  EXPECT_EQ(ReadAllPixels(9, 14), pixels);
}

// An icon cannot be drawn on, but its rows read as it shows: drawn at its
// own size on white.
TEST_F(DrawingTest, IconSlotHasNoDrawingAndItsRowsReadAsDrawnOnWhite) {
  HICON icon = CopyIcon(LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION)));
  ASSERT_NE(icon, nullptr);
  ImageSlot& record = ImageSlotRecord(kSlot);
  ReleaseImage(kSlot);
  record.handle = icon;
  record.icon = true;
  DescribeImage(record);
  const int width = record.width;
  const int height = record.height;
  ASSERT_GT(width, 0);
  SelectImage(kSlot);
  EXPECT_FALSE(CurrentImageTarget().has_value());
  EXPECT_EQ(BeginDrawing(CurrentImageTarget()), nullptr);
  EXPECT_EQ(ReadPixel(0, 0), kInvalidColor);
  std::vector<ColorRef> rows;
  ASSERT_TRUE(ReadImageRows(kSlot, 0, height, rows));
  // The same icon drawn as the preview draws it, on a white picture.
  constexpr int kDrawn = 42;
  NewImage(kDrawn, width, height);
  BeginDrawing(CurrentImageTarget());
  FillBox(0, 0, width, height, kWhite);
  DrawImageScaled(icon, 0, 0, width, height);
  bool any_ink = false;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const ColorRef drawn = ReadPixel(x, y);
      any_ink |= drawn != kWhite;
      ASSERT_EQ(rows[static_cast<std::size_t>(y) * width + x], drawn) << x << "," << y;
    }
  }
  EndDrawing();
  ReleaseImage(kDrawn);
  EXPECT_TRUE(any_ink) << "the icon drew nothing";
}

// A black 32 x 32 icon in color (32 bits a pixel).
HICON BlackIcon() {
  const std::vector<BYTE> and_mask(4 * 32, 0), colors(4 * 32 * 32, 0);
  return CreateIcon(GetModuleHandleA(nullptr), 32, 32, 1, 32, and_mask.data(), colors.data());
}

// Icons (window-manager handles) and bitmaps (GDI handles) are numbered
// apart, and the numbers can coincide: Wine gives a freed icon number back
// with its generation one higher, so cycling icons above many live bitmaps
// soon yields an icon whose number GetObjectType reports as a bitmap. Null
// where none turns up.
HICON IconNumberedAsABitmap(std::vector<HICON>& held, std::vector<HBITMAP>& bitmaps) {
  // Icons held so that the cycled one is numbered above the stock objects.
  for (int i = 0; i < 64; ++i) held.push_back(BlackIcon());
  for (int i = 0; i < 512; ++i) bitmaps.push_back(CreateBitmap(3, 2, 1, 32, nullptr));
  for (int i = 0; i < 70000; ++i) {
    HICON icon = BlackIcon();
    if (!icon) return nullptr;
    if (GetObjectType(icon) == OBJ_BITMAP) return icon;
    DestroyIcon(icon);
  }
  return nullptr;
}

// The slot knows it holds an icon: an icon whose number is also a live
// bitmap's is described, read and released as the icon, and the bitmap lives on.
TEST_F(DrawingTest, AnIconNumberedAsABitmapStaysAnIcon) {
  std::vector<HICON> held;
  std::vector<HBITMAP> bitmaps;
  HICON icon = IconNumberedAsABitmap(held, bitmaps);
  const auto cleanup = [&] {
    for (HICON h : held) DestroyIcon(h);
    for (HBITMAP b : bitmaps) DeleteObject(b);
  };
  if (!icon) {
    cleanup();
    GTEST_SKIP() << "no icon number coincided with a bitmap's here";
  }
  ImageSlot& record = ImageSlotRecord(kSlot);
  ReleaseImage(kSlot);
  record.handle = icon;
  record.icon = true;
  DescribeImage(record);
  EXPECT_EQ(record.width, 32);
  EXPECT_EQ(record.height, 32);
  SelectImage(kSlot);
  EXPECT_FALSE(CurrentImageTarget().has_value()) << "the bitmap of the same number became the target";
  std::vector<ColorRef> rows;
  ASSERT_TRUE(ReadImageRows(kSlot, 0, 32, rows));
  ASSERT_EQ(rows.size(), 32u * 32u);
  for (const ColorRef c : rows) ASSERT_EQ(c, kBlack);
  ReleaseImage(kSlot);
  ICONINFO info{};
  EXPECT_FALSE(GetIconInfo(icon, &info)) << "the icon was not destroyed";
  EXPECT_EQ(GetObjectType(icon), static_cast<DWORD>(OBJ_BITMAP)) << "the bitmap of the same number was deleted";
  cleanup();
}

}  // namespace
