// Frames on a terminal: only the changed cells rewritten, each run placed by
// the cursor, colors as the ANSI text's.
#include <gtest/gtest.h>

#include "output/ansi_text.h"
#include "output/frame_difference.h"

namespace {

ColoredArt Row(const std::u16string& codes, CellColor foreground = kTerminalColor) {
  ColoredArt art{static_cast<int>(codes.size()), 1, {}};
  for (const char16_t code : codes) art.cells.push_back({code, foreground, kTerminalColor});
  return art;
}

TEST(FrameDifference, WritesOnlyTheChangedRuns) {
  const ColoredArt before{4, 2, {{'a', 1, 2}, {'b', 1, 2}, {'c', 1, 2}, {'d', 1, 2},
                                 {'e', 1, 2}, {'f', 1, 2}, {'g', 1, 2}, {'h', 1, 2}}};
  ColoredArt glyphs = before;
  glyphs.cells[1].code = 'B';
  glyphs.cells[2].code = 'C';
  glyphs.cells[7].code = 'H';
  ColoredArt color = before;
  color.cells[4].foreground = 3;
  ColoredArt to_terminal = before;
  to_terminal.cells[5].background = kTerminalColor;
  const struct {
    const char* label;
    const ColoredArt& next;
    FrameStyle style;
    std::string expected;
  } cases[] = {
      {"nothing changed", before, {ColorMode::k16}, ""},
      {"two runs on two rows", glyphs, {ColorMode::k16}, "\x1b[1;2H\x1b[31;42mBC\x1b[2;4HH\x1b[0m"},
      {"placed on the screen", glyphs, {ColorMode::k16, TextEncoding::kUtf8, CodePageCharacters(), 2, 10},
       "\x1b[3;12H\x1b[31;42mBC\x1b[4;14HH\x1b[0m"},
      {"a color alone", color, {ColorMode::k256}, "\x1b[2;1H\x1b[38;5;3;48;5;2me\x1b[0m"},
      {"back to the terminal's background", to_terminal, {ColorMode::k16}, "\x1b[2;2H\x1b[31mf\x1b[0m"},
  };
  for (const auto& c : cases) EXPECT_EQ(FrameDifference(&before, c.next, c.style), c.expected) << c.label;
}

// The first frame, and one after the grid changed (a terminal resized), are
// written whole on a cleared screen, row by row, with the same escapes as
// the still's text.
TEST(FrameDifference, WholeFrameOnAClearedScreen) {
  const ColoredArt art{2, 2, {{'x', 9, kTerminalColor}, {'y', 9, kTerminalColor}, {'z', kTerminalColor, kTerminalColor},
                              {0xE9, 4, 5}}};
  const std::string expected = "\x1b[0m\x1b[2J\x1b[1;1H\x1b[91mxy\x1b[2;1H\x1b[0mz\x1b[34;45m\xC3\xA9\x1b[0m";
  EXPECT_EQ(FrameDifference(nullptr, art, {ColorMode::k16}), expected);
  const ColoredArt smaller = Row(u"ab");
  EXPECT_EQ(FrameDifference(&smaller, art, {ColorMode::k16}), expected);
}

// Every cell's bytes are the ANSI writer's, control codes included.
TEST(FrameDifference, CharactersAsTheAnsiText) {
  const ColoredArt before = Row(u"...");
  const ColoredArt after = Row(u".\x1b\x00E9");
  EXPECT_EQ(FrameDifference(&before, after, {ColorMode::kNone, TextEncoding::kCp1252}), "\x1b[1;2H?\xE9");
  EXPECT_EQ(FrameDifference(&before, after, {ColorMode::kNone, TextEncoding::kUtf8}),
            "\x1b[1;2H\xEF\xBF\xBD\xC3\xA9");
}

// Black-and-white art goes through the same cells: the row ends are not
// cells, and a last row cut short is filled with spaces.
TEST(FrameDifference, BlackAndWhiteTextAsCells) {
  const ColoredArt cells = UncoloredCells(u"ab\r\ncd\r\ne", 2);
  ASSERT_EQ(cells.rows, 3);
  std::u16string codes;
  for (const ColoredCell& cell : cells.cells) {
    codes += static_cast<char16_t>(cell.code);
    EXPECT_EQ(cell.foreground, kTerminalColor);
    EXPECT_EQ(cell.background, kTerminalColor);
  }
  EXPECT_EQ(codes, u"abcde ");
  EXPECT_EQ(UncoloredCells(u"", 4).rows, 0);
}

}  // namespace
