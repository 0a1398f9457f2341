#include "output/text_encoding.h"

#include <algorithm>

#include "engine/code_page_1252.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

char32_t Cp1252Character(std::uint8_t code) {
  if (code < 0x20 || code == 0x7F) return kReplacement;
  // The page's undefined codes stand for C1 controls, which print nothing.
  const char32_t character = CodePage1252ToUnicode(code);
  return character >= 0x80 && character < 0xA0 ? kReplacement : character;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string EncodeText(std::string_view text, int cells_per_row, TextEncoding encoding, Newline newline) {
  if (encoding == TextEncoding::kCp1252 && newline == Newline::kCrLf) return std::string(text);
  const std::size_t row_length = static_cast<std::size_t>(std::max(cells_per_row, 0));
  const std::string_view line_break = newline == Newline::kCrLf ? "\r\n" : "\n";
  std::string out;
  // Every code is at most three bytes in UTF-8.
  out.reserve(encoding == TextEncoding::kUtf8 ? text.size() * 3 : text.size());
  while (!text.empty()) {
    const std::string_view cells = text.substr(0, row_length);
    if (encoding == TextEncoding::kCp1252) {
      out += cells;
    } else {
      for (char code : cells) AppendUtf8(out, Cp1252Character(static_cast<std::uint8_t>(code)));
    }
    text.remove_prefix(cells.size());
    if (text.empty()) break;
    // The two bytes after a row's cells are its CR LF.
    text.remove_prefix(std::min<std::size_t>(2, text.size()));
    out += line_break;
  }
  return out;
}
