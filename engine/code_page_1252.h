#pragma once
// The Windows ANSI code page 1252, in which the Windows build draws every
// character code: the Latin-1 characters, with 0x80 to 0x9F holding
// typographic marks. Its five undefined codes stand for the C1 control
// characters of the same value, as the system's conversion tables give them.
#include <array>

namespace code_page_1252_detail {
inline constexpr std::array<char16_t, 32> kHighControls = {
    u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
    u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178'};
}  // namespace code_page_1252_detail

constexpr char32_t CodePage1252ToUnicode(unsigned char code) {
  if (code >= 0x80 && code < 0xA0) return code_page_1252_detail::kHighControls[code - 0x80];
  return code;
}
