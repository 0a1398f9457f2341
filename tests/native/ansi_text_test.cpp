// Colored art written as terminal text, HTML and a picture.
#include <gtest/gtest.h>

#include "output/ansi_text.h"
#include "output/color_art_page.h"

namespace {

constexpr ColorRef kOrange = MakeColor(255, 128, 0);
constexpr ColorRef kTeal = MakeColor(0, 128, 128);

// Two rows: a run of two cells of the same colors, then a change; the second
// row goes back to the terminal's colors halfway.
ColoredArt SmallArt(CellColor a, CellColor b) {
  return {3, 2, {{'x', a, b}, {'y', a, b}, {'<', b, a}, {'z', a, b}, {'w', kTerminalColor, kTerminalColor}, {0xE9, a, kTerminalColor}}};
}

TEST(AnsiText, OneEscapeForEachRunAndAResetAtEveryLineEnd) {
  const struct {
    const char* label;
    ColorMode mode;
    ColoredArt art;
    TextEncoding encoding;
    Newline newline;
    std::string expected;
  } cases[] = {
      {"truecolor", ColorMode::kTrueColor, SmallArt(kOrange, kTeal), TextEncoding::kUtf8, Newline::kLf,
       "\x1b[38;2;255;128;0;48;2;0;128;128mxy\x1b[38;2;0;128;128;48;2;255;128;0m<\x1b[0m\n"
       "\x1b[38;2;255;128;0;48;2;0;128;128mz\x1b[0mw\x1b[38;2;255;128;0m\xC3\xA9\x1b[0m\n"},
      {"256 colors", ColorMode::k256, SmallArt(208, 30), TextEncoding::kUtf8, Newline::kLf,
       "\x1b[38;5;208;48;5;30mxy\x1b[38;5;30;48;5;208m<\x1b[0m\n"
       "\x1b[38;5;208;48;5;30mz\x1b[0mw\x1b[38;5;208m\xC3\xA9\x1b[0m\n"},
      {"16 colors, bright and dark", ColorMode::k16, SmallArt(9, 4), TextEncoding::kCp1252, Newline::kCrLf,
       "\x1b[91;44mxy\x1b[34;101m<\x1b[0m\r\n"
       "\x1b[91;44mz\x1b[0mw\x1b[91m\xE9\x1b[0m\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(EncodeAnsiText(c.art, c.mode, c.encoding, c.newline), c.expected) << c.label;
}

// Only the color that changes is set again, unless one goes back to the
// terminal's, which takes a reset and the other set anew.
TEST(AnsiText, ChangesOnlyWhatChanges) {
  const ColoredArt art{4, 1, {{'a', 1, 2}, {'b', 3, 2}, {'c', 3, kTerminalColor}, {'d', 3, 5}}};
  EXPECT_EQ(EncodeAnsiText(art, ColorMode::k16, TextEncoding::kUtf8, Newline::kLf),
            "\x1b[31;42ma\x1b[33mb\x1b[0;33mc\x1b[45md\x1b[0m\n");
}

// A control code among the escapes would act on the terminal.
TEST(AnsiText, ControlCodesNeverReachTheTerminal) {
  const ColoredArt art{3, 1, {{0x1B, kOrange, kTeal}, {0x07, kOrange, kTeal}, {0x81, kOrange, kTeal}}};
  const std::string cp1252 = EncodeAnsiText(art, ColorMode::kTrueColor, TextEncoding::kCp1252, Newline::kLf);
  EXPECT_EQ(cp1252.substr(cp1252.find('m') + 1, 3), "???");
  const std::string utf8 = EncodeAnsiText(art, ColorMode::kTrueColor, TextEncoding::kUtf8, Newline::kLf);
  EXPECT_NE(utf8.find("\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"), std::string::npos);
  EXPECT_EQ(std::count(utf8.begin(), utf8.end(), '\x1b'), 2);
}

TEST(ColorHtml, RunsInStyledSpansTheTextEscaped) {
  const std::string page = ColorHtmlPage(SmallArt(kOrange, kTeal), ColorMode::kTrueColor, "a & b", false);
  EXPECT_NE(page.find("<title>a &amp; b</title>"), std::string::npos);
  EXPECT_NE(page.find("<pre>\n<span style=\"color:#ff8000;background:#008080\">xy</span>"
                      "<span style=\"color:#008080;background:#ff8000\">&lt;</span>\n"
                      "<span style=\"color:#ff8000;background:#008080\">z</span>w"
                      "<span style=\"color:#ff8000\">\xC3\xA9</span>\n</pre>"),
            std::string::npos)
      << page;
  // Palette entries as the palette's colors.
  const std::string in16 = ColorHtmlPage(SmallArt(9, 4), ColorMode::k16, "t", false);
  EXPECT_NE(in16.find("color:#ff0000;background:#0000ee"), std::string::npos);
}

TEST(ColorArtPicture, GlyphMasksInTheCellsColors) {
  GlyphMaskTable table;
  table.rows['x'][0] = 1;  // only the top left pixel is ink
  const ColoredArt art{2, 1, {{'x', kOrange, kTeal}, {'x', kTerminalColor, kTerminalColor}}};
  for (const bool inverted : {false, true}) {
    const std::optional<RgbPicture> picture = RenderColorArtPicture(art, ColorMode::kTrueColor, table, inverted, 2);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width, 2 * CELL_WIDTH * 2);
    ASSERT_EQ(picture->height, CELL_HEIGHT * 2);
    const auto at = [&](int x, int y) {
      const std::uint8_t* p = picture->pixels.data() + (static_cast<std::size_t>(y) * picture->width + x) * 3;
      return MakeColor(p[0], p[1], p[2]);
    };
    EXPECT_EQ(at(1, 1), kOrange);  // the ink, two pixels wide and high
    EXPECT_EQ(at(2, 0), kTeal);
    EXPECT_EQ(at(15, 25), kTeal);
    // The terminal's colors: the page's ink and paper.
    EXPECT_EQ(at(16, 0), inverted ? kWhite : kBlack);
    EXPECT_EQ(at(18, 0), inverted ? kBlack : kWhite);
  }
}

}  // namespace
