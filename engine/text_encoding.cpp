#include "engine/text_encoding.h"

#include <algorithm>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Code page 1252 from 0x80 to 0x9F; 0 where the code page defines nothing.
// The rest of the page is ASCII below and Latin-1 (U+00A0..U+00FF) above.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88..8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98..9F
};

}  // namespace

char32_t Cp1252Character(std::uint8_t code) {
  if (code < 0x20 || code == 0x7F) return kReplacement;
  if (code >= 0x80 && code < 0xA0) {
    const char32_t c = kHighControls[code - 0x80];
    return c != 0 ? c : kReplacement;
  }
  return code;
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
