// Classes of characters and their combinations, characters listed, and the
// glyph list a set becomes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/builtin_glyph_table_linux.h"
#include "engine/engine_startup.h"
#include "engine/rule_glyphs.h"
#include "engine/symbol_glyphs.h"
#include "engine/symbol_sets.h"

namespace {

TEST(SymbolSets, ClassesAndTheirCombinations) {
  struct Case {
    std::string expression;
    std::size_t size;
    std::vector<char32_t> holds, lacks;
  };
  // The sizes follow from each other. cp1252 is the 95 of ascii plus 121 more: 128 codes from 0x80
  // up, less the five undefined ones, 0xA0 and 0xAD. Terms apply from left to right, so
  // "ascii-ascii+blocks" empties the set and then adds 32; taking the sum first would leave
  // nothing. Removing a class that is not in the set, as in "cp1252-box", changes nothing, and
  // adding one twice counts it once.
  const std::vector<Case> cases = {
      {"all", 255, {1, 'A', 0x20AC, 0x81, 0xFF}, {0, 0x2580}},
      {"cp1252", 216, {' ', 0x20AC, 0xFF}, {0x1F, 0x7F, 0x81, 0xA0, 0xAD}},
      {"ascii", 95, {' ', '~'}, {0x7F, 0xE9}},
      {"blocks", 32, {0x2580, 0x259F}, {0x257F, 0x25A0}},
      {"braille", 256, {0x2800, 0x28FF}, {0x27FF}},
      {"box", 128, {0x2500, 0x257F}, {0x2580}},
      {"geometric", 96, {0x25A0, 0x25FF}, {0x2600}},
      {"ascii+blocks+braille", 383, {'A', 0x2588, 0x28FF}, {0xE9}},
      {"cp1252-ascii", 121, {0x20AC, 0xE9}, {'A'}},
      {"cp1252-box", 216, {'A'}, {0x2500}},
      {"ascii-ascii+blocks", 32, {0x2588}, {'A'}},
      {"blocks+blocks", 32, {0x2588}, {}},
  };
  for (const Case& c : cases) {
    SymbolSet set;
    ASSERT_EQ(ReadSymbolSet(c.expression, set), "") << c.expression;
    EXPECT_EQ(set.size(), c.size) << c.expression;
    for (const char32_t ch : c.holds) EXPECT_TRUE(set.count(ch)) << c.expression << " " << std::hex << static_cast<unsigned>(ch);
    for (const char32_t ch : c.lacks) EXPECT_FALSE(set.count(ch)) << c.expression << " " << std::hex << static_cast<unsigned>(ch);
  }
}

TEST(SymbolSets, BadExpressionsSayWhy) {
  // "ascii-ascii" is well formed, but a set that ends up empty is refused too. The other rows fail
  // on an empty term or on a name that matches no class; names are case-sensitive.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "joined by + or -"},          {"ascii+", "joined by + or -"}, {"+ascii", "joined by + or -"},
      {"ascii++box", "joined by + or -"}, {"ASCII", "'ASCII' is not a class"}, {"ascii+emoji", "'emoji' is not a class"},
      {"ascii-ascii", "leaves no character"},
  };
  for (const auto& [expression, words] : cases) {
    SymbolSet set;
    const std::string message = ReadSymbolSet(expression, set);
    EXPECT_NE(message.find(words), std::string::npos) << expression << ": " << message;
  }
}

TEST(SymbolSets, CharactersListedInUtf8) {
  SymbolSet set;
  // The literal is split before the second 'a' because a hex escape would otherwise take that
  // letter as one more digit. The repeated 'a' collapses in the set, and the trailing space counts
  // as a character.
  ASSERT_EQ(ReadSymbolCharacters("a\xE2\x96\x88" "a\xE2\xA3\xBF\xC3\xA9 ", set), "");
  EXPECT_EQ(set, (SymbolSet{' ', 'a', 0xE9, 0x2588, 0x28FF}));
  // The UTF-8 failures are each of a different kind: a byte that can start nothing, a sequence cut
  // short, a space encoded in two bytes instead of one, and a surrogate, U+D800.
  const std::vector<std::pair<std::string, std::string>> bad = {
      {"", "at least one character"},    {"a\tb", "U+0009 is a control character"},
      {"\xC2\x85", "U+0085 is a control character"}, {"\xFF", "UTF-8"}, {"\xE2\x96", "UTF-8"},
      {"\xC0\xA0", "UTF-8"},             {"\xED\xA0\x80", "UTF-8"},
  };
  for (const auto& [text, words] : bad) {
    const std::string message = ReadSymbolCharacters(text, set);
    EXPECT_NE(message.find(words), std::string::npos) << message;
  }
}

class SymbolGlyphsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running, so no test goes on with a table that
    // was not filled.
    ASSERT_EQ(StartEngine(), "");
    CopyBuiltInGlyphTable(table_);
  }
  GlyphMaskTable table_;
};

// Code page characters are the table's codes, so `all` is today's matching;
// the others follow from entry 256 by rising character.
TEST_F(SymbolGlyphsTest, CodePageCharactersAreTheirCodesAndTheRestFollow) {
  SymbolSet set;
  ASSERT_EQ(ReadSymbolSet("all", set), "");
  SymbolGlyphs glyphs;
  ASSERT_EQ(BuildSymbolGlyphs(set, MissingGlyphs::kLeaveOut, table_, glyphs), "");
  ASSERT_EQ(glyphs.candidates.size(), 255u);
  // Code 0 is never a candidate, so code n sits at position n - 1. The list itself still has an
  // entry for code 0, which keeps list index and code equal.
  for (int code = 1; code < kGlyphCodes; ++code) EXPECT_EQ(glyphs.candidates[code - 1], code);
  EXPECT_EQ(glyphs.list.size(), std::size_t{kGlyphCodes});

  // Reading replaces what the set held before. Input order does not matter: U+2500, U+2580 and
  // U+2801 get entries 256, 257 and 258 by rising value, while 'A' keeps its code. The block and
  // braille masks come from the drawing rules, the mask of 'A' from the table.
  ASSERT_EQ(ReadSymbolCharacters("\xE2\x96\x80\xE2\x94\x80" "A\xE2\xA0\x81", set), "");  // ▀ ─ A ⠁
  ASSERT_EQ(BuildSymbolGlyphs(set, MissingGlyphs::kRefuse, table_, glyphs), "");
  EXPECT_EQ(glyphs.candidates, (std::vector<GlyphIndex>{'A', 256, 257, 258}));
  EXPECT_EQ(glyphs.list.characters[256], 0x2500u);
  EXPECT_EQ(glyphs.list.characters[257], 0x2580u);
  EXPECT_EQ(glyphs.list.masks[257], *RuleDrawnGlyph(0x2580));
  EXPECT_EQ(glyphs.list.masks[258], *RuleDrawnGlyph(0x2801));
  EXPECT_EQ(glyphs.list.masks['A'], CellBitsFromMask(table_.rows['A']));
}

TEST_F(SymbolGlyphsTest, CharactersTheFaceLacksAreRefusedWhenListed) {
  const SymbolSet set{'A', 0x6F22};
  SymbolGlyphs glyphs;
  EXPECT_EQ(BuildSymbolGlyphs(set, MissingGlyphs::kRefuse, table_, glyphs),
            "the glyph face has no glyph for U+6F22");
  ASSERT_EQ(BuildSymbolGlyphs(set, MissingGlyphs::kLeaveOut, table_, glyphs), "");
  EXPECT_EQ(glyphs.candidates, (std::vector<GlyphIndex>{'A'}));
  // Leaving out the only character leaves nothing to match with, so even kLeaveOut reports an
  // error then.
  EXPECT_NE(BuildSymbolGlyphs(SymbolSet{0x6F22}, MissingGlyphs::kLeaveOut, table_, glyphs), "");
}

}  // namespace
