/*
 * Checks which codes each character set allows, both code by code and by total, so that neither a
 * wrong code nor a miscounted range passes.
 */
#include <gtest/gtest.h>

#include "engine/character_sets.h"
#include "engine/glyph_list.h"
#include "output/text_encoding.h"

namespace {

TEST(CharacterSets, AllAndAsciiAreTheirRanges) {
  const AllowedCodes all = AllowedCodesOf(CharacterSet::kAll);
  const AllowedCodes ascii = AllowedCodesOf(CharacterSet::kAscii);
  EXPECT_EQ(all.count(), 255u);
  // Code 0 is in no set tested here, which leaves 255 of the 256.
  EXPECT_FALSE(all.test(0));
  EXPECT_EQ(ascii.count(), 95u);
  for (int code = 0; code < kGlyphCodes; ++code) EXPECT_EQ(ascii.test(code), code >= 32 && code <= 126) << code;
}

// Printable: exactly the codes the text encoding writes as themselves rather
// than as U+FFFD, less the no-break space and the soft hyphen.
TEST(CharacterSets, PrintableIsTheCodePagesPrintableCharactersLessTwo) {
  const AllowedCodes printable = AllowedCodesOf(CharacterSet::kPrintable);
  for (int code = 0; code < kGlyphCodes; ++code) {
    const bool has_character = PrintableCharacter(CodePageCharacters()[code]) != U'\uFFFD';
    EXPECT_EQ(printable.test(code), has_character && code != 0xA0 && code != 0xAD) << code;
  }
  // From codes 1 to 255 this takes the controls 1 to 31, code 127, the five codes without a
  // character listed below, and the two exceptions: 216 remain.
  EXPECT_EQ(printable.count(), 255u - 31 - 1 - 5 - 2);
  for (int code : {1, 9, 10, 13, 31, 127, 0x81, 0x8D, 0x8F, 0x90, 0x9D}) EXPECT_FALSE(printable.test(code)) << code;
  for (int code : {32, 126, 0x80, 0x9F, 0xA1, 0xFF}) EXPECT_TRUE(printable.test(code)) << code;
}

}  // namespace
