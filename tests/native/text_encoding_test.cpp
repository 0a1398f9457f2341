#include <gtest/gtest.h>

#include <iconv.h>

#include <string>
#include <string_view>

#include "output/text_encoding.h"

namespace {

// The C library's own code page 1252 table: the code's character in UTF-8,
// or nothing where the library defines none.
std::string IconvUtf8Of(unsigned char code) {
  iconv_t cd = iconv_open("UTF-8", "CP1252");
  if (cd == reinterpret_cast<iconv_t>(-1)) return "?";
  char in[1] = {static_cast<char>(code)};
  char out[8] = {};
  char* in_ptr = in;
  char* out_ptr = out;
  std::size_t in_left = 1, out_left = sizeof out;
  const std::size_t result = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
  iconv_close(cd);
  if (result == static_cast<std::size_t>(-1)) return {};
  return std::string(out, out_ptr);
}

// A one-byte text of code page codes (the window application's form), as the
// console program writes it.
std::string EncodeCodes(std::string_view text, int cells_per_row, TextEncoding encoding, Newline newline) {
  return EncodeGlyphText(GlyphTextOf(text), cells_per_row, CodePageCharacters(), encoding, newline);
}

// The character a code shows in UTF-8 text.
char32_t ShownCharacter(int code) { return PrintableCharacter(CodePageCharacters()[code]); }

std::string Utf8Of(char32_t c) {
  std::string s;
  AppendUtf8(s, c);
  return s;
}

TEST(TextEncoding, EveryCodeAgreesWithIconvAndControlsBecomeReplacementCharacters) {
  ASSERT_EQ(IconvUtf8Of('A'), "A") << "no CP1252 converter in the C library";
  const std::string replacement = "\xEF\xBF\xBD";
  int replaced = 0;
  for (int code = 1; code <= 255; ++code) {
    const std::string library = IconvUtf8Of(static_cast<unsigned char>(code));
    const bool control = code < 32 || code == 127;
    const std::string expected = library.empty() || control ? replacement : library;
    replaced += expected == replacement;
    const std::string text(1, static_cast<char>(code));
    EXPECT_EQ(EncodeCodes(text, 1, TextEncoding::kUtf8, Newline::kLf), expected) << "code " << code;
    EXPECT_EQ(Utf8Of(ShownCharacter(code)), expected) << "code " << code;
  }
  // 31 control codes below 32, 127, and the five codes the page leaves undefined.
  EXPECT_EQ(replaced, 31 + 1 + 5);
  EXPECT_EQ(ShownCharacter(0x80), U'\u20AC');
  EXPECT_EQ(ShownCharacter(0), U'\uFFFD');
}

// Codes 13 and 10 inside a row are cells, not line breaks.
TEST(TextEncoding, RowEndsFollowTheNewlineAndCellsNeverBreakLines) {
  const std::string text = std::string("a\r\n\x80") + "\r\n" + "\n\r\xFF\x81" + "\r\n";  // two rows of four cells
  struct Case {
    TextEncoding encoding;
    Newline newline;
    std::string expected;
  };
  const Case cases[] = {
      {TextEncoding::kCp1252, Newline::kCrLf, text},
      {TextEncoding::kCp1252, Newline::kLf, std::string("a\r\n\x80") + "\n" + "\n\r\xFF\x81" + "\n"},
      {TextEncoding::kUtf8, Newline::kLf,
       "a\xEF\xBF\xBD\xEF\xBF\xBD\xE2\x82\xAC\n\xEF\xBF\xBD\xEF\xBF\xBD\xC3\xBF\xEF\xBF\xBD\n"},
      {TextEncoding::kUtf8, Newline::kCrLf,
       "a\xEF\xBF\xBD\xEF\xBF\xBD\xE2\x82\xAC\r\n\xEF\xBF\xBD\xEF\xBF\xBD\xC3\xBF\xEF\xBF\xBD\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeCodes(text, 4, c.encoding, c.newline), c.expected)
        << "utf-8 " << (c.encoding == TextEncoding::kUtf8) << ", lf " << (c.newline == Newline::kLf);
  }
  EXPECT_EQ(EncodeCodes("", 4, TextEncoding::kUtf8, Newline::kLf), "");
  // A last row cut short gets no line break.
  EXPECT_EQ(EncodeCodes("ab\r\ncd", 2, TextEncoding::kUtf8, Newline::kLf), "ab\ncd");
}

TEST(TextEncoding, Utf8OfEveryLength) {
  EXPECT_EQ(Utf8Of(U'A'), "A");
  EXPECT_EQ(Utf8Of(U'\u00E9'), "\xC3\xA9");
  EXPECT_EQ(Utf8Of(U'\u2122'), "\xE2\x84\xA2");
  EXPECT_EQ(Utf8Of(U'\U0001F600'), "\xF0\x9F\x98\x80");
}

}  // namespace
