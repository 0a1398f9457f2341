// Text for a terminal: the size a picture is fitted to, and the defaults the
// command line leaves to the terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli/terminal_defaults.h"
#include "engine/resampling.h"
#include "engine/text_conversion.h"

namespace {

struct Printed {
  int columns = 0;
  int rows = 0;
  friend bool operator==(const Printed&, const Printed&) = default;
};

// The text the cell walk makes of a picture fitted to a terminal.
Printed PrintedOnTerminal(PictureSize picture, TerminalSize terminal) {
  const PictureSize size = ResizedPictureSize(picture.width, picture.height, TerminalTextSize(terminal));
  return {CellsPerRow(size.width), CellRows(size.height)};
}

std::string Named(PictureSize picture, TerminalSize terminal) {
  return std::to_string(picture.width) + "x" + std::to_string(picture.height) + " on " +
         std::to_string(terminal.columns) + "x" + std::to_string(terminal.rows);
}

TEST(TerminalFit, PrintsWhatTheTerminalHolds) {
  const struct {
    PictureSize picture;
    TerminalSize terminal;
    Printed expected;
  } cases[] = {
      // A camera's photo: the height decides on these windows.
      {{4224, 3168}, {120, 45}, {96, 44}},
      {{4224, 3168}, {80, 24}, {50, 23}},
      {{4224, 3168}, {200, 60}, {128, 59}},
      // Smaller than the window: full size, never enlarged.
      {{100, 50}, {80, 24}, {13, 4}},
      {{1, 1}, {80, 24}, {1, 1}},
      // At the edge: 639 pixels make 80 cells, 640 would make 81; 298 rows
      // make 23 lines, 299 would make 24.
      {{639, 100}, {80, 24}, {80, 8}},
      {{640, 100}, {80, 24}, {80, 8}},
      {{100, 298}, {80, 24}, {13, 23}},
      {{100, 299}, {80, 24}, {13, 23}},
      // Very wide and very tall pictures keep at least one row or column.
      {{30000, 20}, {80, 24}, {80, 1}},
      {{20, 30000}, {80, 24}, {1, 23}},
      // Tiny terminals: a row for the picture even without one for the prompt.
      {{4224, 3168}, {1, 1}, {1, 1}},
      {{4224, 3168}, {2, 2}, {2, 1}},
      {{4224, 3168}, {80, 1}, {3, 1}},
      {{1, 1}, {1, 1}, {1, 1}},
      // A terminal larger than a text side may be: held at 32767.
      {{300000, 13}, {65535, 65535}, {32767, 1}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PrintedOnTerminal(c.picture, c.terminal), c.expected) << Named(c.picture, c.terminal);
  }
}

// Over many sizes: the text never passes the window (its rows less one, at
// least one), a picture that fits keeps its size, and one that does not is
// shrunk until it meets one of the limits.
TEST(TerminalFit, NeverPassesTheWindowAndShrinksOnlyWhatDoesNotFit) {
  const PictureSize pictures[] = {{1, 1},   {7, 12},    {8, 13},    {639, 298}, {640, 299},  {1000, 1000},
                                  {1, 5000}, {5000, 1}, {4224, 3168}, {3168, 4224}, {32767, 32767}};
  const TerminalSize terminals[] = {{1, 1}, {2, 2}, {1, 50}, {50, 1}, {80, 24}, {120, 45}, {200, 60}, {1000, 3}};
  for (const PictureSize& picture : pictures) {
    for (const TerminalSize& terminal : terminals) {
      const Printed printed = PrintedOnTerminal(picture, terminal);
      const Printed full = {CellsPerRow(picture.width), CellRows(picture.height)};
      const int rows = std::max(1, terminal.rows - 1);
      EXPECT_LE(printed.columns, terminal.columns) << Named(picture, terminal);
      EXPECT_LE(printed.rows, rows) << Named(picture, terminal);
      if (full.columns <= terminal.columns && full.rows <= rows) {
        EXPECT_EQ(printed, full) << Named(picture, terminal);
      } else {
        EXPECT_TRUE(printed.columns == terminal.columns || printed.rows == rows) << Named(picture, terminal);
      }
    }
  }
}

struct DefaultsCase {
  const char* name;
  std::vector<std::string> args;
  OutputTerminal terminal;
  std::string error;  // "" when the options are good
  const char* symbols = "all";  // the set the options hold, as --symbols would name it
  TextSize size;
};

const TerminalSize kTerminal{80, 24};
const TextSize kFitted{80, 23, true};

class TerminalDefaultsTest : public testing::TestWithParam<DefaultsCase> {};

TEST_P(TerminalDefaultsTest, FillWhatTheCommandLineLeavesOpen) {
  const DefaultsCase& c = GetParam();
  std::vector<std::string> args = c.args;
  args.push_back("photo.jpg");
  ParsedArguments parsed;
  ConvertOptions options;
  ASSERT_EQ(ParseArguments(args, ConvertKnownOptions(), parsed), "");
  ASSERT_EQ(ReadConvertOptions(parsed, options), "");
  EXPECT_EQ(ReadTerminalDefaults(parsed, c.terminal, options), c.error);
  if (!c.error.empty()) return;
  SymbolSet expected;
  ASSERT_EQ(ReadSymbolSet(c.symbols, expected), "");
  EXPECT_EQ(options.symbols, expected);
  EXPECT_EQ(options.picture.size.columns, c.size.columns);
  EXPECT_EQ(options.picture.size.rows, c.size.rows);
  EXPECT_EQ(options.picture.size.shrink_only, c.size.shrink_only);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalDefaultsTest,
    testing::Values(
        DefaultsCase{"terminal", {}, {true, kTerminal}, "", kTerminalSymbols, kFitted},
        DefaultsCase{"terminal_of_unknown_size", {}, {true, {}}, "", kTerminalSymbols, {}},
        DefaultsCase{"pipe_or_file", {}, {false, {}}, "", "all", {}},
        DefaultsCase{"full_size", {"--full-size"}, {true, kTerminal}, "", kTerminalSymbols, {}},
        DefaultsCase{"columns", {"--columns", "50"}, {true, kTerminal}, "", kTerminalSymbols, {50, 0}},
        DefaultsCase{"rows", {"--rows", "5"}, {true, kTerminal}, "", kTerminalSymbols, {0, 5}},
        DefaultsCase{"size", {"--size", "30x9"}, {true, kTerminal}, "", kTerminalSymbols, {30, 9}},
        DefaultsCase{"charset_given", {"--charset", "all"}, {true, kTerminal}, "", "all", kFitted},
        DefaultsCase{"terminal_in_color", {}, {true, kTerminal, ColorMode::kTrueColor}, "", kTerminalTwoColorSymbols,
                     kFitted},
        DefaultsCase{"terminal_in_color_fg",
                     {"--color-cells", "fg"},
                     {true, kTerminal, ColorMode::k256},
                     "",
                     kTerminalSymbols,
                     kFitted},
        DefaultsCase{"terminal_in_color_cp1252",
                     {"--encoding", "cp1252"},
                     {true, kTerminal, ColorMode::kTrueColor},
                     "",
                     kTerminalSymbols,
                     kFitted},
        DefaultsCase{"symbols_given", {"--symbols", "blocks"}, {true, kTerminal}, "", "blocks", kFitted},
        DefaultsCase{"ascii_given", {"--charset", "ascii"}, {false, {}}, "", "ascii", {}},
        DefaultsCase{"full_size_into_a_file", {"--full-size"}, {false, {}}, "", "all", {}},
        DefaultsCase{"full_size_and_columns",
                     {"--full-size", "--columns", "5"},
                     {false, {}},
                     "--full-size cannot be given with --size, --columns or --rows",
                     "all",
                     {}},
        DefaultsCase{"full_size_and_size",
                     {"--size", "4x4", "--full-size"},
                     {true, kTerminal},
                     "--full-size cannot be given with --size, --columns or --rows",
                     "all",
                     {}}),
    [](const testing::TestParamInfo<DefaultsCase>& info) { return info.param.name; });

}  // namespace
