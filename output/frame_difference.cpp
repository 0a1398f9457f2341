/*
 * Produces the terminal output that turns one frame of cells into the next, writing only cells
 * that changed. Without a previous frame of the same shape, the screen is cleared and every cell
 * written. Each call takes the terminal to be in its own colors and leaves it so, which lets calls
 * follow one another. CellsOfArt brings plain and colored art to the common cell form compared
 * here.
 */
#include "output/frame_difference.h"

#include <charconv>

#include "output/ansi_text.h"

namespace {

bool SameCell(const ColoredCell& a, const ColoredCell& b) {
  return a.code == b.code && a.foreground == b.foreground && a.background == b.background;
}

void AppendNumber(std::string& out, int number) {
  // Room for the longest int, a sign and ten digits.
  char digits[12];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

// CUP, 1-based.
void AppendCursorTo(std::string& out, int row, int column) {
  // Row 0, column 4 becomes ESC[1;5H.
  out += "\x1b[";
  AppendNumber(out, row + 1);
  out += ';';
  AppendNumber(out, column + 1);
  out += 'H';
}

}  // namespace

std::string FrameDifference(const ColoredArt* previous, const ColoredArt& next, const FrameStyle& style) {
  const bool whole = previous == nullptr || previous->cells_per_row != next.cells_per_row ||
                     previous->rows != next.rows || previous->cells.size() != next.cells.size();
  std::string out;
  // The reset comes first because many terminals clear with the current background color.
  if (whole) out += "\x1b[0m\x1b[2J";
  ColoredCell shown;  // the terminal's colors at the start, and again at the end
  for (int row = 0; row < next.rows; ++row) {
    const std::size_t first = static_cast<std::size_t>(row) * next.cells_per_row;
    // The cursor stands after the last cell written on this row, -1 if none.
    int cursor = -1;
    for (int column = 0; column < next.cells_per_row; ++column) {
      const ColoredCell& cell = next.cells[first + column];
      // `previous` is read only when the shapes match, so it is neither null nor shorter here.
      if (!whole && SameCell(previous->cells[first + column], cell)) continue;
      // Writing a cell moves the cursor on by itself, so only gaps need a move: changes in columns
      // 3, 4 and 9 take one before 3 and one before 9.
      if (cursor != column) AppendCursorTo(out, style.top + row, style.left + column);
      if (cell.foreground != shown.foreground || cell.background != shown.background) {
        AppendColorChange(out, shown, cell, style.mode);
        shown = cell;
      }
      AppendCellCharacter(out, cell.code, style.encoding, style.characters);
      cursor = column + 1;
    }
  }
  if (shown.foreground != kTerminalColor || shown.background != kTerminalColor) out += "\x1b[0m";
  return out;
}

ColoredArt UncoloredCells(std::u16string_view glyphs, int cells_per_row) {
  ColoredArt art;
  if (cells_per_row <= 0) return art;
  const std::size_t row_length = static_cast<std::size_t>(cells_per_row) + 2;  // codes and CR LF
  art.cells_per_row = cells_per_row;
  // Rounded up, so a last row without CR LF counts: 162 codes at 80 cells a row give (162 + 81) /
  // 82 = 2 rows.
  art.rows = static_cast<int>((glyphs.size() + row_length - 1) / row_length);
  art.cells.resize(static_cast<std::size_t>(art.rows) * cells_per_row);
  for (int row = 0; row < art.rows; ++row) {
    for (int column = 0; column < cells_per_row; ++column) {
      const std::size_t at = row * row_length + column;
      // Cells past the end of the text become spaces, which fills a short last row.
      art.cells[static_cast<std::size_t>(row) * cells_per_row + column].code = at < glyphs.size() ? glyphs[at] : ' ';
    }
  }
  return art;
}

ColoredArt CellsOfArt(const PictureArt& art) {
  if (const auto* text = std::get_if<PictureText>(&art.art)) return UncoloredCells(text->glyphs, text->cells_per_row);
  return std::get<ColorPictureArt>(art.art).art;
}
