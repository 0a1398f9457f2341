#include "output/ansi_text.h"

#include <charconv>
#include <string_view>

namespace {

void AppendNumber(std::string& out, unsigned number) {
  char digits[10];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

// One color's parameters: `base` is 30 for a foreground, 40 for a background.
void AppendColor(std::string& out, CellColor color, ColorMode mode, unsigned base) {
  if (mode == ColorMode::k16) {
    AppendNumber(out, color < 8 ? base + color : base + 60 + (color - 8));
  } else if (mode == ColorMode::k256) {
    AppendNumber(out, base + 8);
    out += ";5;";
    AppendNumber(out, color);
  } else {
    AppendNumber(out, base + 8);
    out += ";2;";
    AppendNumber(out, RedOf(color));
    out += ';';
    AppendNumber(out, GreenOf(color));
    out += ';';
    AppendNumber(out, BlueOf(color));
  }
}

}  // namespace

// A color going back to the terminal's own needs a reset, after which the
// other is set again.
void AppendColorChange(std::string& out, const ColoredCell& from, const ColoredCell& to, ColorMode mode) {
  const bool reset = (to.foreground == kTerminalColor && from.foreground != kTerminalColor) ||
                     (to.background == kTerminalColor && from.background != kTerminalColor);
  out += reset ? "\x1b[0" : "\x1b[";
  bool first = !reset;
  const auto add = [&](CellColor was, CellColor now, unsigned base) {
    if (now == kTerminalColor || (now == was && !reset)) return;
    if (!first) out += ';';
    first = false;
    AppendColor(out, now, mode, base);
  };
  add(from.foreground, to.foreground, 30);
  add(from.background, to.background, 40);
  out += 'm';
}

void AppendCellCharacter(std::string& out, GlyphIndex code, TextEncoding encoding,
                         std::span<const char32_t> characters) {
  const char32_t character = PrintableCharacter(characters[code]);
  if (encoding == TextEncoding::kCp1252) {
    // A control code would act on the terminal among the escapes.
    const int byte = Cp1252CodeOf(character);
    out += character == 0xFFFD || byte < 0 ? '?' : static_cast<char>(byte);
  } else {
    AppendUtf8(out, character);
  }
}

namespace {

// A cell's bytes at most: a reset and both colors, then a three-byte character.
std::size_t LongestCell(ColorMode mode) {
  const std::string_view escape = mode == ColorMode::k16    ? "\x1b[0;97;107m"
                                  : mode == ColorMode::k256 ? "\x1b[0;38;5;255;48;5;255m"
                                                            : "\x1b[0;38;2;255;255;255;48;2;255;255;255m";
  return escape.size() + 3;
}

}  // namespace

std::string EncodeAnsiText(const ColoredArt& art, ColorMode mode, TextEncoding encoding, Newline newline,
                           std::span<const char32_t> characters) {
  std::string out;
  // Room for every cell at its longest, so that the text is never copied as it grows.
  out.reserve(art.cells.size() * LongestCell(mode) + static_cast<std::size_t>(art.rows) * 8);
  const char* line_break = newline == Newline::kCrLf ? "\x1b[0m\r\n" : "\x1b[0m\n";
  for (int row = 0; row < art.rows; ++row) {
    ColoredCell shown;  // each line starts in the terminal's colors
    for (int column = 0; column < art.cells_per_row; ++column) {
      const ColoredCell& cell = art.cells[static_cast<std::size_t>(row) * art.cells_per_row + column];
      if (cell.foreground != shown.foreground || cell.background != shown.background) {
        AppendColorChange(out, shown, cell, mode);
        shown = cell;
      }
      AppendCellCharacter(out, cell.code, encoding, characters);
    }
    out += line_break;
  }
  return out;
}
