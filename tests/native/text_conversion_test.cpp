/*
 * Checks that pictures turn into the right text by comparing the fast row path and the per-pixel
 * path with a slow, literal reference. Each case builds a picture and a glyph table from fixed
 * seeds or plain values, runs the conversion and compares bytes, line structure or progress
 * reports. The adapters ReaderOf and PixelsOf feed the same picture to both paths, so a difference
 * points to the conversion and not to its input. Inverted pictures, rows that never arrive and the
 * packing of pixels into ink bits are tested below the level of whole texts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>
#include <string>

#include "engine/ink_bits.h"
#include "engine/text_conversion.h"
#include "engine_test_support.h"
#include "tests/support/text_conversion_reference.h"

namespace {

// The conversion exactly as described step by step: 104 pixel reads and
// 255 x 104 comparisons per cell, inclusive bounds, strict > for the best code.
std::string ReferenceConversion(const TestPicture& picture, int threshold, const GlyphMaskTable& table) {
  std::string text;
  // The bounds are inclusive, so a side that is an exact multiple of the cell gets one more row or
  // column lying wholly outside the picture: a width of 8 gives cells at 0 and 8, as width / 8 + 1
  // says.
  for (int y0 = 0; y0 <= picture.height; y0 += 13) {
    for (int x0 = 0; x0 <= picture.width; x0 += 8) {
      std::uint8_t cell[104];
      for (int j = 0; j < 104; ++j) {
        const ColorRef c = picture.ReadPixel(x0 + j % 8, y0 + j / 8);
        const int sum = static_cast<int>((c & 255) + ((c >> 8) & 255) + ((c >> 16) & 255));
        // A sum equal to the threshold is still ink.
        cell[j] = sum > threshold ? 0 : 1;
      }
      int best_score = -1;
      int best_code = 0;
      for (int code = 1; code <= 255; ++code) {
        int score = 0;
        for (int j = 0; j < 104; ++j) score += cell[j] == table.rows[code][j] ? 1 : 0;
        // Starting from -1 lets code 1 win even with a score of 0, and the strict comparison keeps
        // the lowest code when several score the same.
        if (score > best_score) {
          best_score = score;
          best_code = code;
        }
      }
      text.push_back(static_cast<char>(best_code));
    }
    text += "\r\n";
  }
  return text;
}

RowReader ReaderOf(const TestPicture& picture) {
  // The reader holds a reference, so the picture must outlive it.
  return [&picture](int y0, int rows, std::vector<ColorRef>& pixels) {
    // Only rows inside the picture may be asked for.
    EXPECT_GE(y0, 0);
    EXPECT_GT(rows, 0);
    EXPECT_LE(y0 + rows, picture.height);
    // Rows lie one after another without padding. The cast comes before the multiplication so that
    // the offset is computed in the wider type.
    const auto first = picture.pixels.begin() + static_cast<std::ptrdiff_t>(y0) * picture.width;
    pixels.assign(first, first + static_cast<std::ptrdiff_t>(rows) * picture.width);
  };
}

PixelReader PixelsOf(const TestPicture& picture) {
  // Unlike the row reader, this one accepts coordinates outside the picture, because ReadPixel
  // answers for them.
  return [&picture](int x, int y) { return picture.ReadPixel(x, y); };
}

void ExpectLineStructure(const std::string& text, int width, int height, const std::string& label) {
  // For 40 x 30 there are 6 cells and 2 line-end bytes in each of 3 lines, 24 bytes in all. The
  // ASSERT checks leave only this helper; the calling test goes on.
  ASSERT_EQ(text.size(), ConvertedTextLength(width, height)) << label;
  std::size_t lines = 0;
  for (std::size_t start = 0; start < text.size(); ++lines) {
    const std::size_t end = text.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << label << ": last line without CR LF";
    const std::string line = text.substr(start, end - start);
    EXPECT_EQ(line.size(), static_cast<std::size_t>(width / 8 + 1)) << label << ", line " << lines;
    EXPECT_EQ(line.find('\0'), std::string::npos) << label << ", line " << lines;
    start = end + 2;
  }
  EXPECT_EQ(lines, static_cast<std::size_t>(height / 13 + 1)) << label;
}

struct Size {
  int width;
  int height;
};

TEST(TextConversion, FastAndPerPixelPathsMatchTheReferenceByteForByte) {
  std::mt19937 rng(11);
  const GlyphMaskTable table = TableOfRandomDensities(rng);
  const GlyphMatcher matcher(table);
  // 8 x 13 and 16 x 26 are exact multiples of the cell and get the extra row and column. A side of
  // 0 has no pixels but still makes one row or column of cells.
  const Size sizes[] = {{1, 1},   {8, 1},   {7, 12},  {8, 13},    {9, 14},    {16, 26}, {64, 39},
                        {32, 3},  {0, 5},   {5, 0},   {285, 273}, {1000, 1000}};
  unsigned seed = 1;
  for (const Size size : sizes) {
    const TestPicture picture = MakeTestPicture(size.width, size.height, seed++);
    // 765 and above make the cells outside the picture ink.
    for (int threshold : {0, 366, 733, 765}) {
      const std::string label = std::to_string(size.width) + "x" + std::to_string(size.height) + " at " +
                                std::to_string(threshold);
      const std::string expected = ReferenceConversion(picture, threshold, table);
      const ConversionResult fast = ConvertRowsToText(size.width, size.height, threshold, matcher, ReaderOf(picture), {});
      EXPECT_EQ(fast.text, expected) << label;
      const ConversionResult plain =
          ConvertPixelsToText(size.width, size.height, threshold, table, PixelsOf(picture), {});
      EXPECT_EQ(plain.text, expected) << label;
      ExpectLineStructure(fast.text, size.width, size.height, label);
    }
  }
}

TEST(TextConversion, ThresholdsOutsideTheSlidersRangeAreExact) {
  std::mt19937 rng(12);
  const GlyphMaskTable table = TableOfRandomDensities(rng);
  const TestPicture picture = MakeTestPicture(43, 29, 4);
  // Sums run from 0 to 765. Negative thresholds therefore make no ink, 764 spares only pure white,
  // and 766 or more makes everything ink.
  for (int threshold : {-100, -1, 764, 766, 100000}) {
    EXPECT_EQ(ConvertRowsToText(43, 29, threshold, GlyphMatcher(table), ReaderOf(picture), {}).text,
              ReferenceConversion(picture, threshold, table))
        << threshold;
  }
}

// Inverted, the rule reads each pixel of the picture as its inverted color
// and leaves everything outside the picture as it is, rows never handed over
// included: as the plain rule on the inverted picture whose missing rows are
// outside. Colors and a decoder's bytes alike; 765 makes the outside ink.
TEST(TextConversion, InvertedRuleInvertsOnlyThePicturesOwnRows) {
  std::mt19937 rng(13);
  const GlyphMaskTable table = TableOfRandomDensities(rng);
  const GlyphMatcher matcher(table);
  // Row 17 falls inside the second row of cells, rows 13 to 25, so that row mixes delivered and
  // missing pixels. A width of 43 likewise leaves 5 of the last cell's 8 columns outside.
  const int width = 43, height = 40, given = 17;  // rows 17 to 39 never handed over
  const TestPicture picture = MakeTestPicture(width, height, 5);
  TestPicture seen = picture;
  std::vector<std::uint8_t> bytes;  // the rows handed over as blue, green, red
  for (std::size_t i = 0; i < seen.pixels.size(); ++i) {
    const bool handed_over = i < static_cast<std::size_t>(width) * given;
    // The reference knows only the plain rule, so the inversion and the missing rows are put into
    // the picture it reads.
    seen.pixels[i] = handed_over ? InvertedColor(picture.pixels[i]) : kInvalidColor;
    if (handed_over) {
      const ColorRef c = picture.pixels[i];
      bytes.insert(bytes.end(), {static_cast<std::uint8_t>(BlueOf(c)), static_cast<std::uint8_t>(GreenOf(c)),
                                 static_cast<std::uint8_t>(RedOf(c))});
    }
  }
  for (const int threshold : {-1, 0, 366, 733, 765}) {
    const std::string expected = ReferenceConversion(seen, threshold, table);
    StreamingTextConversion colors(width, height, InkRule{threshold, true}, matcher);
    // Finish is called with 23 rows still owed and must complete the text by itself.
    colors.TakeRows(0, given, picture.pixels.data());
    EXPECT_EQ(CodeText(colors.Finish().glyphs), expected) << "colors at " << threshold;
    StreamingTextConversion decoded(width, height, InkRule{threshold, true}, matcher);
    // The last argument is the distance between rows in bytes: 3 x 43 = 129, without padding.
    decoded.TakeBgrRows(0, given, bytes.data(), std::size_t{3} * width);
    EXPECT_EQ(CodeText(decoded.Finish().glyphs), expected) << "bytes at " << threshold;
  }
}

TEST(TextConversion, AllZeroTableGivesCodeOneEverywhere) {
  // With all masks zero, each code scores the number of cell pixels that are not ink. All 255
  // codes tie, and the lowest wins.
  const GlyphMaskTable table;
  const TestPicture picture = MakeTestPicture(40, 30, 5);
  const std::string text = ConvertRowsToText(40, 30, 366, GlyphMatcher(table), ReaderOf(picture), {}).text;
  ExpectLineStructure(text, 40, 30, "40x30");
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') {
      ASSERT_EQ(text[i], '\x01') << "byte " << i;
    }
  }
}

TEST(TextConversion, TextIsNotLimitedTo63999Bytes) {
  // 2600 x 2600 makes 201 x 326 cells plus line ends: 65,928 bytes.
  const int side = 2600;
  const GlyphMaskTable table;
  const ConversionResult result = ConvertRowsToText(
      side, side, 366, GlyphMatcher(table),
      [](int, int rows, std::vector<ColorRef>& pixels) { pixels.assign(static_cast<std::size_t>(rows) * side, kBlack); },
      {});
  EXPECT_GT(result.text.size(), 63999u);
  EXPECT_EQ(result.text.size(), ConvertedTextLength(side, side));
  EXPECT_EQ(result.text.substr(result.text.size() - 2), "\r\n");
}

struct ProgressCase {
  // The total is an estimate, pixels / 103 rounded down, while cells is the true count. For 285 x
  // 273 that is 77805 / 103 = 755 against 36 x 22 = 792, so progress can pass 100 %. Updates come
  // at 5, 25 and so on: 40 of them up to 785.
  Size size;
  std::int64_t total;
  std::int64_t cells;
  std::size_t updates;
  const char* last_update;  // nullptr when there is none
  std::int64_t final_percentage;
};

TEST(TextConversion, ReportsProgressAtCounts5_25_45AndTheFinalCount) {
  const ProgressCase cases[] = {
      {{285, 273}, 755, 792, 40, "785 of 755 loops 103 %", 104},
      {{1000, 1000}, 9708, 9702, 485, "9685 of 9708 loops 99 %", 99},
      {{8, 1}, 0, 2, 0, nullptr, 100},
      {{1, 1}, 0, 1, 0, nullptr, 100},
      // Fewer than 103 pixels: the estimate is 0 and progress reads 100.
      {{32, 3}, 0, 5, 1, "5 of 0 loops 100 %", 100},
      {{4, 4}, 0, 1, 0, nullptr, 100},
      {{103, 1}, 1, 13, 1, "5 of 1 loops 500 %", 1300},
  };
  const GlyphMaskTable table;
  const GlyphMatcher matcher(table);
  for (const ProgressCase& c : cases) {
    const std::string label = std::to_string(c.size.width) + "x" + std::to_string(c.size.height);
    const TestPicture picture = MakeTestPicture(c.size.width, c.size.height, 3);
    for (bool fast : {true, false}) {
      // Declared inside the loop so that each path starts with an empty record; the callback
      // writes to it by reference.
      std::vector<ConversionProgress> seen;
      const ProgressCallback record = [&seen](const ConversionProgress& p) { seen.push_back(p); };
      const ConversionResult result =
          fast ? ConvertRowsToText(c.size.width, c.size.height, 366, matcher, ReaderOf(picture), record)
               : ConvertPixelsToText(c.size.width, c.size.height, 366, table, PixelsOf(picture), record);
      // The result carries the full cell count, not that of the last update: 792 where the last
      // report said 785.
      EXPECT_EQ(result.progress, (ConversionProgress{c.cells, c.total})) << label;
      EXPECT_EQ(ProgressPercentage(result.progress), c.final_percentage) << label;
      // This must stop the test on a mismatch, because the status check below calls back(), which
      // needs at least one element.
      ASSERT_EQ(seen.size(), c.updates) << label;
      for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].count, static_cast<std::int64_t>(5 + 20 * i)) << label;
        EXPECT_EQ(seen[i].total, c.total) << label;
      }
      if (c.last_update) {
        EXPECT_EQ(FormatStatusText(seen.back()), c.last_update) << label;
      }
    }
  }
}

TEST(TextConversion, StatusTextAndPercentage) {
  struct Case {
    ConversionProgress progress;
    std::int64_t percentage;
    const char* text;
  };
  // Percentages are cut, not rounded: 792 of 755 is 104.9 and reads 104. A total of 0 reads as 100
  // instead of dividing by zero.
  const Case cases[] = {
      {{5, 755}, 0, "5 of 755 loops 0 %"},
      {{785, 755}, 103, "785 of 755 loops 103 %"},
      {{792, 755}, 104, "792 of 755 loops 104 %"},
      {{9702, 9708}, 99, "9702 of 9708 loops 99 %"},
      {{5, 0}, 100, "5 of 0 loops 100 %"},
      // The largest picture a slot can hold, 32767 x 32767: no overflow.
      {{10424041, 10424041}, 100, "10424041 of 10424041 loops 100 %"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProgressPercentage(c.progress), c.percentage) << c.text;
    EXPECT_EQ(FormatStatusText(c.progress), c.text);
  }
  EXPECT_EQ(EstimatedCellTotal(32767, 32767), 10424041);
  EXPECT_EQ(EstimatedCellTotal(285, 273), 755);
  EXPECT_EQ(EstimatedCellTotal(10, 10), 0);
}

}  // namespace

namespace {

// Pixels whose sums lie just below, at and just above the limit, in every
// position of a group and with components spread differently, so a
// component taken from the wrong byte shows.
TEST(InkBitsOfBgrRow, InkIsASumBelowTheLimit) {
  // A limit of 0 makes no pixel ink and 766 makes all of them ink. The limit is exclusive, so it
  // equals the reference's inclusive threshold plus one.
  for (const int limit : {0, 1, 2, 366, 500, 765, 766}) {
    std::vector<std::uint8_t> row;
    std::vector<bool> expected;
    // The 48 pixels are six groups of eight. The sums repeat every 3 pixels, so each position in a
    // group meets each of the three cases twice.
    for (int i = 0; i < 48; ++i) {
      const int sum = std::clamp(limit - 1 + i % 3, 0, 765);
      // Green and red together hold at most 510, so blue must take at least sum - 510 or red would
      // pass 255. With limit 366 and i = 1 the sum is 366: blue 91, green 255, red 20.
      const int blue = std::clamp(sum * (i % 5) / 4, std::max(0, sum - 510), 255);
      const int green = std::min(255, sum - blue);
      const int red = sum - blue - green;
      ASSERT_LE(red, 255);
      row.insert(row.end(), {static_cast<std::uint8_t>(blue), static_cast<std::uint8_t>(green),
                             static_cast<std::uint8_t>(red)});
      expected.push_back(sum < limit);
    }
    // One byte for each group of eight pixels; the 6 passed below counts groups, not pixels.
    std::uint8_t bits[6] = {};
    InkBitsOfBgrRow(row.data(), 6, limit, bits);
    for (int i = 0; i < 48; ++i) {
      // The first pixel of a group is the lowest bit: pixel 10 is bit 2 of byte 1.
      EXPECT_EQ((bits[i / 8] >> (i % 8)) & 1, expected[i] ? 1 : 0) << "limit " << limit << ", pixel " << i;
    }
  }
}

}  // namespace
