// Glyphs beyond code page 1252 in the Windows build: the face's drawn through
// GDI's Unicode text output, held to an independent rendering; block elements
// and braille drawn by rule; and the matcher over large lists held to a plain
// search, as natively.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/face_glyphs.h"
#include "engine/glyph_masks.h"
#include "engine/glyph_matcher.h"
#include "engine/rule_glyphs.h"
#include "engine/symbol_glyphs.h"
#include "imaging/drawing.h"
#include "imaging/image_slots.h"
#include "tests/windows/independent_glyph.h"

namespace {

// One character through the Unicode text output.
CellBits RenderCharacter(HFONT font, char32_t character) {
  // wchar_t has 16 bits on Windows, so one unit is enough only for characters up to U+FFFF, as
  // those passed here are.
  const wchar_t text = static_cast<wchar_t>(character);
  return CellBitsFromMask(
      RenderIndependently(font, [&](HDC dc) { ExtTextOutW(dc, 0, 0, 0, nullptr, &text, 1, nullptr); }));
}

class SymbolGlyphsTest : public ::testing::Test {
 protected:
  // Clears whatever another suite left in the shared table. The font has to exist before the masks
  // are built from it.
  static void SetUpTestSuite() {
    TheGlyphMaskTable() = GlyphMaskTable{};
    NewFont(FONT_GLYPH, "Lucida Console", 10);
    BuildGlyphMaskTable();
  }
};

TEST_F(SymbolGlyphsTest, FaceGlyphsAreTheFontsUnicodeText) {
  std::vector<char32_t> characters;
  // The range has 256 codes; without the 32 block elements, which are drawn by rule, 224 remain,
  // the number checked below.
  for (char32_t c = 0x2500; c <= 0x25FF; ++c) {
    if (c < kFirstBlockElement || c > kLastBlockElement) characters.push_back(c);
  }
  std::vector<std::optional<CellBits>> masks;
  ASSERT_EQ(FaceGlyphMasks(characters, masks), "");
  int drawn = 0;
  for (std::size_t i = 0; i < characters.size(); ++i) {
    // A character the font lacks has no mask and is skipped here, but the count after the loop
    // would reveal it.
    if (!masks[i]) continue;
    ++drawn;
    EXPECT_EQ(*masks[i], RenderCharacter(FontHandle(FONT_GLYPH), characters[i]))
        << std::hex << static_cast<unsigned>(characters[i]);
  }
  EXPECT_EQ(drawn, 224) << "the glyph font has every box drawing and geometric shape";
  // A character the font does not have gives an empty entry, while the call itself still succeeds.
  ASSERT_EQ(FaceGlyphMasks(std::vector<char32_t>{0x6F22}, masks), "");
  EXPECT_FALSE(masks[0]);
}

TEST_F(SymbolGlyphsTest, BlocksAndBrailleAreDrawnByRule) {
  SymbolSet set;
  ASSERT_EQ(ReadSymbolSet("blocks+braille", set), "");
  SymbolGlyphs glyphs;
  ASSERT_EQ(BuildSymbolGlyphs(set, MissingGlyphs::kRefuse, TheGlyphMaskTable(), glyphs), "");
  // 32 block elements and 256 braille patterns.
  ASSERT_EQ(glyphs.candidates.size(), 288u);
  for (const GlyphIndex glyph : glyphs.candidates) {
    EXPECT_EQ(glyphs.list.masks[glyph], *RuleDrawnGlyph(glyphs.list.characters[glyph]));
  }
}

TEST_F(SymbolGlyphsTest, TheMatcherChoosesWhatThePlainSearchChooses) {
  SymbolSet set;
  ASSERT_EQ(ReadSymbolSet("all+blocks+braille+box+geometric", set), "");
  SymbolGlyphs glyphs;
  ASSERT_EQ(BuildSymbolGlyphs(set, MissingGlyphs::kLeaveOut, TheGlyphMaskTable(), glyphs), "");
  // The fixed seed repeats the same cells on every run. The generator is not reset between the two
  // methods, so each sees different cells.
  std::mt19937 rng(9);
  std::uniform_int_distribution<std::uint64_t> word;
  std::uniform_int_distribution<std::size_t> pick(0, glyphs.candidates.size() - 1);
  for (const PopcountMethod method : {PopcountMethod::kSoftware, PopcountMethod::kHardware}) {
    const GlyphMatcher matcher(glyphs.list.masks, glyphs.candidates, method);
    for (int n = 0; n < 3000; ++n) {
      // ANDing two random words gives a sparse low half, ORing two a dense high half. A cell has 8
      // x 13 = 104 pixels, so only 40 bits of the high word are in use and the rest must be 0.
      CellBits cell{word(rng) & word(rng), (word(rng) | word(rng)) & ((std::uint64_t{1} << 40) - 1)};
      if (n % 2) {  // next to a glyph
        cell = glyphs.list.masks[glyphs.candidates[pick(rng)]];
        // One flipped pixel leaves the cell at distance 1 from the picked glyph, so the best
        // distance is at most 1.
        cell.low ^= std::uint64_t{1} << (n % 64);
      }
      // One more than the largest possible distance, so the first candidate is always taken.
      int best_distance = CELL_PIXELS + 1;
      GlyphIndex best = 0;
      for (const GlyphIndex glyph : glyphs.candidates) {
        const CellBits& mask = glyphs.list.masks[glyph];
        const int distance = std::popcount(cell.low ^ mask.low) + std::popcount(cell.high ^ mask.high);
        // The strict comparison keeps the earliest candidate on a tie, and the matcher must settle
        // ties the same way.
        if (distance < best_distance) {
          best_distance = distance;
          best = glyph;
        }
      }
      ASSERT_EQ(matcher.Match(cell), best) << "cell " << n;
    }
  }
}

}  // namespace
