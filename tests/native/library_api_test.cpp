// The C interface as its callers meet it: bad calls each with their status
// and a message naming the cause, the pixel layouts and strides, pictures
// from memory, progress and cancelling, the cells' colors, and objects shared
// between threads. Runs under the sanitizers of the native build.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "lib/glyphwright.h"
#include "output/png_writer.h"

namespace {

// The objects of one conversion, freed together.
struct Handles {
  // The checks here are EXPECT because a fatal ASSERT cannot be used in a constructor. The four
  // pointers start as null, so a failed creation is reported as a test failure and the rest are
  // still made.
  Handles() {
    EXPECT_EQ(gw_glyphs_new(&glyphs), GW_OK);
    EXPECT_EQ(gw_options_new(&options), GW_OK);
    EXPECT_EQ(gw_picture_new(&picture), GW_OK);
    EXPECT_EQ(gw_art_new(&art), GW_OK);
  }
  // Frees in the reverse of the order of creation. Tests that make further objects of their own
  // free those themselves.
  ~Handles() {
    gw_art_free(art);
    gw_picture_free(picture);
    gw_options_free(options);
    gw_glyphs_free(glyphs);
  }
  // A copy would hold the same four pointers, and both destructors would free them.
  Handles(const Handles&) = delete;
  Handles& operator=(const Handles&) = delete;
  gw_glyphs* glyphs = nullptr;
  gw_options* options = nullptr;
  gw_picture* picture = nullptr;
  gw_art* art = nullptr;
};

// A test picture: a dark disc on white, with a red band, as RGB rows.
std::vector<std::uint8_t> DiscRgb(int width, int height) {
  // Starts white, with three bytes to a pixel and no padding, so callers pass width * 3 as the
  // stride. The cast comes first so that the products are computed as size_t and not as int.
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3, 255);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
      const int dx = x - width / 2, dy = y - height / 2;
      // The disc is centered, with a radius of a third of the height, the edge itself left out. At
      // 64 x 52 that is the center (32, 26) and radius 17, so dx * dx + dy * dy must stay below
      // 289.
      if (dx * dx + dy * dy < (height / 3) * (height / 3)) p[0] = p[1] = p[2] = 20;
      // Runs after the disc and clears just green and blue, so white turns to 255, 0, 0 while disc
      // pixels in the band turn to 20, 0, 0. At height 52 the band starts at row 42, where the
      // disc's lowest row still reaches in.
      if (y > height * 4 / 5) p[1] = p[2] = 0;
    }
  }
  return rgb;
}

// Formats an art and returns the result as a string of its own. The bytes are copied by their size
// before they are freed, so output holding zero bytes, as a PNG does, comes through whole.
std::string Formatted(gw_art* art, gw_format format = GW_FORMAT_TEXT) {
  gw_bytes bytes{};
  EXPECT_EQ(gw_art_format(art, format, GW_ENCODING_UTF8, GW_NEWLINE_LF, 1, nullptr, &bytes), GW_OK)
      << gw_art_message(art);
  std::string text(reinterpret_cast<const char*>(bytes.data), bytes.size);
  gw_bytes_free(&bytes);
  return text;
}

// Pairs a name with a closure for each call, so that one loop can run them and a failure tells
// which call it was. The remaining arguments are kept plausible, so that the null is what gets
// refused.
TEST(LibraryApi, NullHandlesAndPointersAreRefused) {
  Handles h;
  int a = 0, b = 0, c = 0;
  std::size_t count = 0;
  gw_bytes bytes{};
  gw_cell cell{};
  const std::uint8_t pixel[3] = {};
  const std::vector<std::pair<const char*, std::function<gw_status()>>> calls = {
      {"glyphs_new", [] { return gw_glyphs_new(nullptr); }},
      {"options_new", [] { return gw_options_new(nullptr); }},
      {"picture_new", [] { return gw_picture_new(nullptr); }},
      {"art_new", [] { return gw_art_new(nullptr); }},
      {"set_face", [] { return gw_glyphs_set_face(nullptr, "x"); }},
      {"set_symbols", [] { return gw_glyphs_set_symbols(nullptr, "ascii"); }},
      {"set_symbols null set", [&] { return gw_glyphs_set_symbols(h.glyphs, nullptr); }},
      {"set_characters", [&] { return gw_glyphs_set_characters(h.glyphs, nullptr); }},
      {"count", [&] { return gw_glyphs_count(h.glyphs, nullptr); }},
      {"set_size", [] { return gw_options_set_size(nullptr, 1, 1, 0); }},
      {"set_threshold", [] { return gw_options_set_threshold(nullptr, 1); }},
      {"set_color", [] { return gw_options_set_color(nullptr, GW_COLOR_NONE, GW_CELLS_FG); }},
      {"load_file", [&] { return gw_picture_load_file(h.picture, nullptr); }},
      {"load_memory", [&] { return gw_picture_load_memory(h.picture, nullptr, 10); }},
      {"picture_size", [&] { return gw_picture_size(h.picture, &a, nullptr); }},
      {"set_progress", [] { return gw_art_set_progress(nullptr, nullptr, nullptr); }},
      {"convert_pixels art", [&] {
         // One RGB pixel with a size and a stride of 3 is a valid picture, which leaves the null
         // handle as the cause. The next three calls move the null to the glyphs, the options and
         // the pixels.
         return gw_art_convert_pixels(nullptr, h.glyphs, h.options, pixel, 3, 1, 1, 3, GW_PIXELS_RGB);
       }},
      {"convert_pixels glyphs", [&] {
         return gw_art_convert_pixels(h.art, nullptr, h.options, pixel, 3, 1, 1, 3, GW_PIXELS_RGB);
       }},
      {"convert_pixels options", [&] {
         return gw_art_convert_pixels(h.art, h.glyphs, nullptr, pixel, 3, 1, 1, 3, GW_PIXELS_RGB);
       }},
      {"convert_pixels pixels", [&] {
         return gw_art_convert_pixels(h.art, h.glyphs, h.options, nullptr, 3, 1, 1, 3, GW_PIXELS_RGB);
       }},
      {"convert_picture picture", [&] { return gw_art_convert_picture(h.art, h.glyphs, h.options, nullptr); }},
      {"art_size", [&] { return gw_art_size(nullptr, &a, &b); }},
      {"art_details", [&] { return gw_art_details(h.art, &a, &b, nullptr); }},
      {"art_cells", [&] { return gw_art_cells(h.art, nullptr, 1); }},
      {"art_format out", [&] {
         // Nothing has been converted into h.art, yet the expected status is the one for null: the
         // missing output pointer is reported ahead of the missing art.
         return gw_art_format(h.art, GW_FORMAT_TEXT, GW_ENCODING_UTF8, GW_NEWLINE_LF, 1, nullptr, nullptr);
       }},
      {"art_format art", [&] {
         return gw_art_format(nullptr, GW_FORMAT_TEXT, GW_ENCODING_UTF8, GW_NEWLINE_LF, 1, nullptr, &bytes);
       }},
  };
  for (const auto& [name, call] : calls) EXPECT_EQ(call(), GW_ERROR_NULL) << name;
  (void)c, (void)count, (void)cell;
  // Freeing null and reading a null object's message are harmless.
  gw_glyphs_free(nullptr);
  gw_bytes_free(nullptr);
  // The message of a null object is an empty string and not a null pointer, so a caller can print
  // it without a check.
  EXPECT_STREQ(gw_art_message(nullptr), "");
  // A status has a text of its own, which needs no object. That is what remains to a caller whose
  // handle was null.
  EXPECT_STRNE(gw_status_message(GW_ERROR_NULL), "");
}

// Each refusal must leave a message in the options object that holds the offending value, since
// the status is the same for the whole table.
TEST(LibraryApi, ValuesOutOfRangeAreRefusedWithTheirValue) {
  Handles h;
  struct Case {
    const char* name;
    std::function<gw_status()> call;
    const char* named;  // what the message must hold
  };
  // The thresholds lie outside the range: 734 is one more than the 733 that another test sets with
  // success. The casts make enum values that the interface does not define, as a C caller can by
  // passing a plain integer.
  const Case cases[] = {
      {"negative columns", [&] { return gw_options_set_size(h.options, -1, 0, 0); }, "-1"},
      {"too many rows", [&] { return gw_options_set_size(h.options, 0, 32768, 0); }, "32768"},
      {"threshold above", [&] { return gw_options_set_threshold(h.options, 734); }, "734"},
      {"threshold below", [&] { return gw_options_set_threshold(h.options, -2); }, "-2"},
      {"color mode", [&] { return gw_options_set_color(h.options, static_cast<gw_color_mode>(7), GW_CELLS_FG); },
       "color mode 7"},
      {"color cells", [&] { return gw_options_set_color(h.options, GW_COLOR_16, static_cast<gw_color_cells>(5)); },
       "cells 5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.call(), GW_ERROR_ARGUMENT) << c.name;
    EXPECT_NE(std::string(gw_options_message(h.options)).find(c.named), std::string::npos)
        << c.name << ": " << gw_options_message(h.options);
  }
  // The same object still takes good values after six refusals, among them the automatic threshold
  // and the largest side.
  EXPECT_EQ(gw_options_set_threshold(h.options, GW_THRESHOLD_AUTO), GW_OK);
  EXPECT_EQ(gw_options_set_size(h.options, GW_SIDE_MAX, 0, 1), GW_OK);
}

// A refused symbol set, character list or face must leave the glyphs as they were. The set made
// first is the yardstick, and its size is compared after each failure.
TEST(LibraryApi, SymbolSetsThatCannotBeMadeKeepTheSetBefore) {
  Handles h;
  ASSERT_EQ(gw_glyphs_set_symbols(h.glyphs, "ascii"), GW_OK);
  std::size_t ascii = 0;
  ASSERT_EQ(gw_glyphs_count(h.glyphs, &ascii), GW_OK);
  // The printable ASCII characters run from U+0020 to U+007E, and 0x7E - 0x20 + 1 = 95.
  EXPECT_EQ(ascii, 95u);
  // "ascii-ascii" takes away the class it names and leaves nothing. "a\xC3" ends in the lead byte
  // of a two-byte sequence with no second byte. The four bytes after the "a" in the next case are
  // valid UTF-8 for U+1F600, so there it is the face that fails and not the decoding.
  const struct {
    const char* name;
    std::function<gw_status()> call;
    gw_status status;
    const char* named;
  } cases[] = {
      {"unknown class", [&] { return gw_glyphs_set_symbols(h.glyphs, "ascii+shapes"); }, GW_ERROR_SYMBOLS, "shapes"},
      {"empty set", [&] { return gw_glyphs_set_symbols(h.glyphs, "ascii-ascii"); }, GW_ERROR_SYMBOLS, "no character"},
      {"no characters", [&] { return gw_glyphs_set_characters(h.glyphs, ""); }, GW_ERROR_SYMBOLS, "one character"},
      {"bad UTF-8", [&] { return gw_glyphs_set_characters(h.glyphs, "a\xC3"); }, GW_ERROR_SYMBOLS, "UTF-8"},
      {"a face without the glyph", [&] { return gw_glyphs_set_characters(h.glyphs, "a\xF0\x9F\x98\x80"); },
       GW_ERROR_SYMBOLS, "U+1F600"},
      {"a face that is not there", [&] { return gw_glyphs_set_face(h.glyphs, "/nonexistent/face.ttf"); },
       GW_ERROR_FACE, "face.ttf"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.call(), c.status) << c.name;
    const std::string message = gw_glyphs_message(h.glyphs);
    EXPECT_NE(message.find(c.named), std::string::npos) << c.name << ": " << message;
    EXPECT_EQ(message.find("--"), std::string::npos) << c.name << ": names an option of the console program";
    std::size_t count = 0;
    EXPECT_EQ(gw_glyphs_count(h.glyphs, &count), GW_OK);
    // A partly applied change would show here: keeping just the "a" of the bad UTF-8 case would
    // give a count of 1 instead of 95.
    EXPECT_EQ(count, ascii) << c.name;
  }
}

// The size cases share one status, so the text of the message is what proves that the intended
// check refused the call and not another one.
TEST(LibraryApi, PixelMemoryOfBadSizesIsRefused) {
  Handles h;
  // The buffer really has 4096 bytes, while some cases describe far larger pictures. The sizes
  // therefore have to be refused before a pixel is read.
  const std::vector<std::uint8_t> pixels(4096, 0);
  // A row of 10 RGB pixels takes 30 bytes, so a stride of 29 is one short. Four such rows at
  // stride 40 need 3 * 40 + 30 = 150 bytes, so 149 is one short too. With a stride of SIZE_MAX / 2
  // the same sum would wrap around, and must be caught before it is compared with the size. The
  // picture of 32767 x 32767 is refused for its 1,073,676,289 pixels.
  const struct {
    const char* name;
    int width, height;
    std::size_t stride, size;
    const char* named;
  } cases[] = {
      {"zero width", 0, 4, 30, 4096, "0 x 4"},
      {"negative height", 4, -1, 30, 4096, "4 x -1"},
      {"wider than a picture may be", 40000, 1, 120000, 4096, "40000 x 1"},
      {"more pixels than a picture may have", 32767, 32767, 98301, 4096, "larger"},
      {"stride shorter than a row", 10, 4, 29, 4096, "shorter than a row of 30"},
      {"fewer bytes than the rows", 10, 4, 40, 149, "fewer"},
      {"a stride past the address space", 10, 4, SIZE_MAX / 2, 4096, "too large"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(gw_art_convert_pixels(h.art, h.glyphs, h.options, pixels.data(), c.size, c.width, c.height, c.stride,
                                    GW_PIXELS_RGB),
              GW_ERROR_SIZE)
        << c.name;
    EXPECT_NE(std::string(gw_art_message(h.art)).find(c.named), std::string::npos)
        << c.name << ": " << gw_art_message(h.art);
  }
  // Here the sizes are good, 2 x 2 pixels with 6 bytes to a row, so the unknown layout is what is
  // refused, with a status other than the one for sizes.
  EXPECT_EQ(gw_art_convert_pixels(h.art, h.glyphs, h.options, pixels.data(), pixels.size(), 2, 2, 6,
                                  static_cast<gw_pixel_format>(9)),
            GW_ERROR_ARGUMENT);
  // The last row needs only its own bytes, not a whole stride.
  EXPECT_EQ(gw_art_convert_pixels(h.art, h.glyphs, h.options, pixels.data(), 40 * 3 + 30, 10, 4, 40, GW_PIXELS_RGB),
            GW_OK);
  int columns = 0, rows = 0;
  EXPECT_EQ(gw_art_size(h.art, &columns, &rows), GW_OK);
  // Cells are 8 x 13 pixels here, and the walk goes one past the edge: 10 / 8 + 1 = 2 columns and
  // 4 / 13 + 1 = 1 row.
  EXPECT_EQ(columns, 2);
  EXPECT_EQ(rows, 1);
  // A failed conversion leaves no art behind.
  EXPECT_EQ(gw_art_convert_pixels(h.art, h.glyphs, h.options, pixels.data(), 10, 10, 4, 40, GW_PIXELS_RGB),
            GW_ERROR_SIZE);
  // The same art object held 2 x 1 cells a moment ago. The state error shows that the failed call
  // dropped them, so a caller cannot take old art for new.
  EXPECT_EQ(gw_art_size(h.art, &columns, &rows), GW_ERROR_STATE);
  gw_bytes bytes{};
  EXPECT_EQ(gw_art_format(h.art, GW_FORMAT_TEXT, GW_ENCODING_UTF8, GW_NEWLINE_LF, 1, nullptr, &bytes),
            GW_ERROR_STATE);
  // A failed format hands out no memory, so there is nothing to free on this path.
  EXPECT_EQ(bytes.data, nullptr);
}

// Converts one picture from tight RGB rows, then lays the same pixels out in other ways and
// expects the identical text each time.
TEST(LibraryApi, EveryPixelLayoutAndStrideGivesTheSameArt) {
  Handles h;
  const int width = 64, height = 52;
  const std::vector<std::uint8_t> rgb = DiscRgb(width, height);
  // With both foreground and background in true color, swapped channels or shifted rows change the
  // output. Plain text could hide a mistake in the colors.
  ASSERT_EQ(gw_options_set_color(h.options, GW_COLOR_TRUECOLOR, GW_CELLS_FGBG), GW_OK);
  ASSERT_EQ(gw_art_convert_pixels(h.art, h.glyphs, h.options, rgb.data(), rgb.size(), width, height, width * 3,
                                  GW_PIXELS_RGB),
            GW_OK);
  const std::string expected = Formatted(h.art, GW_FORMAT_ANSI);
  // "38;2;" begins a 24-bit foreground color in an ANSI sequence. Without this check, output that
  // had lost its colors could still compare equal in each case.
  ASSERT_NE(expected.find("38;2;"), std::string::npos);
  const struct {
    const char* name;
    gw_pixel_format format;
    std::size_t padding;  // bytes after each row
  } cases[] = {{"RGB padded", GW_PIXELS_RGB, 5},
               {"RGBA", GW_PIXELS_RGBA, 0},
               {"BGR", GW_PIXELS_BGR, 0},
               {"BGR padded", GW_PIXELS_BGR, 3},
               {"BGRA padded", GW_PIXELS_BGRA, 1}};
  for (const auto& c : cases) {
    const bool alpha = c.format == GW_PIXELS_RGBA || c.format == GW_PIXELS_BGRA;
    const bool bgr = c.format == GW_PIXELS_BGR || c.format == GW_PIXELS_BGRA;
    // The stride counts the padding. For the padded BGRA case it is 64 * 4 + 1 = 257 bytes, not a
    // multiple of the pixel size, so code that ignored the stride would drift by a byte with each
    // row.
    const std::size_t bytes = alpha ? 4 : 3, stride = width * bytes + c.padding;
    // The filler stays in the padding bytes, as the loops below write just the pixels. If padding
    // were read as pixels, the gray of 0xAB would disturb the art.
    std::vector<std::uint8_t> laid(stride * height, 0xAB);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const std::uint8_t* from = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
        std::uint8_t* to = &laid[y * stride + x * bytes];
        // For the BGR layouts the first and last channels change places: a pixel 255, 0, 0 of the
        // red band is stored as 0, 0, 255. Green stays in the middle.
        to[0] = from[bgr ? 2 : 0];
        to[1] = from[1];
        to[2] = from[bgr ? 0 : 2];
        // Full opacity keeps the colors as they are. A lower alpha would blend them with white and
        // the art could no longer match that of the RGB rows.
        if (alpha) to[3] = 255;
      }
    }
    ASSERT_EQ(gw_art_convert_pixels(h.art, h.glyphs, h.options, laid.data(), laid.size(), width, height, stride,
                                    c.format),
              GW_OK)
        << c.name << ": " << gw_art_message(h.art);
    EXPECT_EQ(Formatted(h.art, GW_FORMAT_ANSI), expected) << c.name;
  }
}

TEST(LibraryApi, TransparentPixelsAreWhiteAndColorsAreRedGreenBlue) {
  Handles h;
  // 16 x 13: the left cell opaque red, the right one fully transparent black.
  std::vector<std::uint8_t> rgba(16 * 13 * 4, 0);
  for (int y = 0; y < 13; ++y) {
    for (int x = 0; x < 8; ++x) {
      // Only the left 8 columns are written. The right 8 stay at zero in all four bytes, which is
      // black with no opacity.
      std::uint8_t* p = &rgba[(y * 16 + x) * 4];
      p[0] = 255;
      p[3] = 255;
    }
  }
  ASSERT_EQ(gw_options_set_color(h.options, GW_COLOR_TRUECOLOR, GW_CELLS_FG), GW_OK);
  ASSERT_EQ(gw_options_set_threshold(h.options, 733), GW_OK);  // every pixel but white is ink
  ASSERT_EQ(gw_art_convert_pixels(h.art, h.glyphs, h.options, rgba.data(), rgba.size(), 16, 13, 64, GW_PIXELS_RGBA),
            GW_OK);
  int columns = 0, rows = 0;
  ASSERT_EQ(gw_art_size(h.art, &columns, &rows), GW_OK);
  ASSERT_EQ(columns, 3);  // the cell walk's extra column and row past the edges
  ASSERT_EQ(rows, 2);
  // Room for the 3 x 2 cells, stored row by row, so index 1 is the cell to the right of index 0.
  gw_cell cells[6];
  // The count is the capacity of the array in cells. One too few is refused with an error; the
  // call does not deliver a part of the art.
  EXPECT_EQ(gw_art_cells(h.art, cells, 5), GW_ERROR_SIZE);
  ASSERT_EQ(gw_art_cells(h.art, cells, 6), GW_OK);
  // Red sits in the high byte of the color. With the channels reversed this would read 0x0000FF.
  EXPECT_EQ(cells[0].foreground, 0xFF0000u);
  // The options ask for foreground colors alone, so the background is the marker for the
  // terminal's own color and not an RGB value.
  EXPECT_EQ(cells[0].background, GW_TERMINAL_COLOR);
  // At this threshold black pixels would be ink, so a blank cell proves that the transparent ones
  // were turned white before ink was decided.
  EXPECT_EQ(cells[1].character, U' ');  // white: no ink
  // Starts as another mode than the expected one, so the check below passes only if the call
  // writes it.
  gw_color_mode mode = GW_COLOR_NONE;
  EXPECT_EQ(gw_art_color_mode(h.art, &mode), GW_OK);
  EXPECT_EQ(mode, GW_COLOR_TRUECOLOR);
}

// Loads one PNG from a file and from memory, compares the art of both, then checks how damaged
// bytes are met.
TEST(LibraryApi, PicturesFromMemoryAreReadAsTheirFiles) {
  Handles h;
  RgbPicture disc{96, 78, DiscRgb(96, 78)};
  const std::optional<std::string> png = EncodeRgbPng(disc);
  ASSERT_TRUE(png);
  const std::string path = ::testing::TempDir() + "library_api_disc.png";
  {
    // Binary mode, because text mode may translate newline bytes on some platforms and so damage
    // the PNG.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(png->data(), 1, png->size(), file);
    std::fclose(file);
  }
  ASSERT_EQ(gw_options_set_size(h.options, 20, 0, 0), GW_OK);
  ASSERT_EQ(gw_picture_load_file(h.picture, path.c_str()), GW_OK);
  ASSERT_EQ(gw_art_convert_picture(h.art, h.glyphs, h.options, h.picture), GW_OK) << gw_art_message(h.art);
  const std::string from_file = Formatted(h.art);
  // Loads into the object that already holds the file's picture. The new load takes its place,
  // with no need to free or reset anything between.
  ASSERT_EQ(gw_picture_load_memory(h.picture, png->data(), png->size()), GW_OK) << gw_picture_message(h.picture);
  int width = 0, height = 0;
  EXPECT_EQ(gw_picture_size(h.picture, &width, &height), GW_OK);
  EXPECT_EQ(width, 96);
  EXPECT_EQ(height, 78);
  ASSERT_EQ(gw_art_convert_picture(h.art, h.glyphs, h.options, h.picture), GW_OK) << gw_art_message(h.art);
  EXPECT_EQ(Formatted(h.art), from_file);
  std::remove(path.c_str());

  // Damaged bytes: each refused with its status, the picture left without one.
  std::string no_header = *png;
  // A PNG starts with the byte 0x89 and then "PNG", so this replaces the "P" and leaves the rest
  // of the file intact.
  no_header[1] = 'X';
  // Twenty bytes cover the 8 of the signature, the 8 that open the header chunk and the 4 of the
  // width, so the header ends before the height.
  const struct {
    const char* name;
    std::string bytes;
    gw_status status;
  } cases[] = {{"signature damaged", no_header, GW_ERROR_PICTURE},
               {"cut in the header", png->substr(0, 20), GW_ERROR_PICTURE},
               {"not a picture", std::string(300, 'x'), GW_ERROR_PICTURE},
               {"no bytes", std::string(), GW_ERROR_SIZE}};
  for (const auto& c : cases) {
    // The data pointer of an empty std::string is not null, so the last case is refused for its
    // size of 0 and not as a null pointer.
    EXPECT_EQ(gw_picture_load_memory(h.picture, c.bytes.data(), c.bytes.size()), c.status) << c.name;
    EXPECT_STRNE(gw_picture_message(h.picture), "") << c.name;
    // The first case follows a good load, so it shows that a failed load also drops the picture
    // held before. The size and the conversion must agree that there is none.
    EXPECT_EQ(gw_picture_size(h.picture, &width, &height), GW_ERROR_STATE) << c.name;
    EXPECT_EQ(gw_art_convert_picture(h.art, h.glyphs, h.options, h.picture), GW_ERROR_STATE) << c.name;
  }
  // Cut in the pixel data: the rows never reached are white, as in the programs.
  ASSERT_EQ(gw_picture_load_memory(h.picture, png->data(), png->size() * 2 / 3), GW_OK);
  EXPECT_EQ(gw_art_convert_picture(h.art, h.glyphs, h.options, h.picture), GW_OK) << gw_art_message(h.art);
  EXPECT_EQ(gw_picture_load_file(h.picture, "/nonexistent/picture.png"), GW_ERROR_FILE);
  EXPECT_NE(std::string(gw_picture_message(h.picture)).find("/nonexistent/picture.png"), std::string::npos);
}

struct Progress {
  // One entry for each call, so the length of the list is also the number of reports so far.
  std::vector<std::int64_t> done;
  std::int64_t total = 0;
  std::size_t cancel_at = SIZE_MAX;  // the call that asks to stop
};

// Records the call first and then compares, so cancel_at counts from 0: with 1, the first call
// returns 0 and the second, when the list holds 2 entries, returns 1. A nonzero result asks the
// conversion to stop.
int Report(void* user, std::int64_t done, std::int64_t total) {
  auto& progress = *static_cast<Progress*>(user);
  progress.done.push_back(done);
  progress.total = total;
  return progress.done.size() > progress.cancel_at ? 1 : 0;
}

// Runs with a fixed and with an automatic threshold, as both ways must report the same total and
// stop when asked.
TEST(LibraryApi, ProgressRisesToTheTotalAndCanCancel) {
  Handles h;
  const int width = 200, height = 400;  // several bands of rows
  const std::vector<std::uint8_t> rgb = DiscRgb(width, height);
  for (const bool automatic : {false, true}) {
    ASSERT_EQ(gw_options_set_threshold(h.options, automatic ? GW_THRESHOLD_AUTO : 366), GW_OK);
    Progress all;
    // The art keeps the address of this local object, so it must outlive the conversion. Another
    // Progress is set before each later conversion, and no conversion runs after the last one has
    // gone out of scope.
    ASSERT_EQ(gw_art_set_progress(h.art, Report, &all), GW_OK);
    ASSERT_EQ(gw_art_convert_pixels(h.art, h.glyphs, h.options, rgb.data(), rgb.size(), width, height, width * 3,
                                    GW_PIXELS_RGB),
              GW_OK);
    // More than two reports are needed for the second half: a cancel at the second call must come
    // before the last one.
    ASSERT_GT(all.done.size(), 2u);
    // Equal neighbors pass as well: the count may stand still between two reports but must not
    // fall. It is counted in pixel rows, so it ends at 400.
    EXPECT_TRUE(std::is_sorted(all.done.begin(), all.done.end()));
    EXPECT_EQ(all.done.back(), height);
    EXPECT_EQ(all.total, height);

    Progress cancelled;
    cancelled.cancel_at = 1;
    ASSERT_EQ(gw_art_set_progress(h.art, Report, &cancelled), GW_OK);
    EXPECT_EQ(gw_art_convert_pixels(h.art, h.glyphs, h.options, rgb.data(), rgb.size(), width, height, width * 3,
                                    GW_PIXELS_RGB),
              GW_CANCELLED);
    EXPECT_NE(std::string(gw_art_message(h.art)).find("cancelled"), std::string::npos);
    EXPECT_EQ(cancelled.done.size(), 2u);  // not asked again once cancelled
    int columns = 0, rows = 0;
    // The art held a finished conversion from just before, and the cancelled one must not leave
    // that or a half-done result readable.
    EXPECT_EQ(gw_art_size(h.art, &columns, &rows), GW_ERROR_STATE);
  }
}

TEST(LibraryApi, FormatsRefuseUnknownValuesAndOutliveTheGlyphs) {
  Handles h;
  const std::vector<std::uint8_t> rgb = DiscRgb(64, 52);
  // A set of its own, separate from h.glyphs, so that the test can free it early without the
  // destructor of Handles freeing it again.
  gw_glyphs* blocks = nullptr;
  ASSERT_EQ(gw_glyphs_new(&blocks), GW_OK);
  ASSERT_EQ(gw_glyphs_set_symbols(blocks, "blocks"), GW_OK);
  ASSERT_EQ(gw_art_convert_pixels(h.art, blocks, h.options, rgb.data(), rgb.size(), 64, 52, 64 * 3, GW_PIXELS_RGB),
            GW_OK);
  gw_glyphs_free(blocks);  // the art keeps what it needs
  const std::string text = Formatted(h.art);
  EXPECT_NE(text.find("\xE2\x96\x88"), std::string::npos);  // U+2588 FULL BLOCK
  gw_bytes bytes{};
  // Each case has one bad argument and the rest good, over an art that is ready, so the refusal
  // can come from nothing but that argument. The scale is tested on both sides of its range, with
  // 0 and 17.
  const struct {
    const char* name;
    gw_format format;
    gw_encoding encoding;
    gw_newline newline;
    int scale;
  } cases[] = {{"format", static_cast<gw_format>(4), GW_ENCODING_UTF8, GW_NEWLINE_LF, 1},
               {"encoding", GW_FORMAT_TEXT, static_cast<gw_encoding>(2), GW_NEWLINE_LF, 1},
               {"newline", GW_FORMAT_TEXT, GW_ENCODING_UTF8, static_cast<gw_newline>(2), 1},
               {"cell scale 0", GW_FORMAT_PNG, GW_ENCODING_UTF8, GW_NEWLINE_LF, 0},
               {"cell scale 17", GW_FORMAT_PNG, GW_ENCODING_UTF8, GW_NEWLINE_LF, 17}};
  for (const auto& c : cases) {
    EXPECT_EQ(gw_art_format(h.art, c.format, c.encoding, c.newline, c.scale, nullptr, &bytes), GW_ERROR_ARGUMENT)
        << c.name;
    EXPECT_EQ(bytes.data, nullptr) << c.name;
  }
  // Drawing the picture needs the shapes of the glyphs, which by now exist only in what the art
  // kept. It also shows that the refusals above did not harm the art.
  const std::string png = Formatted(h.art, GW_FORMAT_PNG);
  // The first byte of a PNG is 0x89, so the letters are looked for from index 1.
  EXPECT_EQ(png.substr(1, 3), "PNG");
}

// Glyphs and options are shared by the threads and not changed while they run. What a conversion
// writes goes into an art that belongs to one thread.
TEST(LibraryApi, SharedGlyphsAndOptionsConvertOnSeveralThreadsAlike) {
  Handles h;
  ASSERT_EQ(gw_options_set_color(h.options, GW_COLOR_256, GW_CELLS_FGBG), GW_OK);
  ASSERT_EQ(gw_options_set_size(h.options, 40, 0, 0), GW_OK);
  const std::vector<std::uint8_t> rgb = DiscRgb(320, 260);
  ASSERT_EQ(gw_art_convert_pixels(h.art, h.glyphs, h.options, rgb.data(), rgb.size(), 320, 260, 960, GW_PIXELS_RGB),
            GW_OK);
  const std::string expected = Formatted(h.art, GW_FORMAT_ANSI);
  // Sized before the threads start and not resized after, so the references they hold stay valid.
  // Each thread writes its own element, which needs no lock.
  std::vector<std::string> results(4);
  std::vector<std::thread> threads;
  for (std::string& result : results) {
    threads.emplace_back([&] {
      gw_art* art = nullptr;
      // On failure the result stays empty and differs from the expected text, so the loop at the
      // end reports it.
      if (gw_art_new(&art) != GW_OK) return;
      if (gw_art_convert_pixels(art, h.glyphs, h.options, rgb.data(), rgb.size(), 320, 260, 960, GW_PIXELS_RGB) ==
          GW_OK) {
        result = Formatted(art, GW_FORMAT_ANSI);
      }
      gw_art_free(art);
    });
  }
  // Joining comes before the results are read, and before the shared handles and pixels go out of
  // scope.
  for (std::thread& thread : threads) thread.join();
  for (const std::string& result : results) EXPECT_EQ(result, expected);
}

}  // namespace
