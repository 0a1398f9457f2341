// The native glyph masks: the built-in table of the default face, a face by
// name or by file, and the faces that must be refused with a message and no
// change to the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "engine/builtin_glyph_table_linux.h"
#include "engine/engine_startup.h"
#include "engine/face_glyphs.h"
#include "engine/glyph_face_linux.h"
#include "engine/symbol_sets.h"
#include "tests/native/cache_home_fixture.h"
#include "tests/native/decoder_test_support.h"

namespace {

// A proportional face from the same package as the default one.
const std::string kProportionalFaceFile =
    (std::filesystem::path(GW_DEFAULT_FACE_FILE).parent_path() / "DejaVuSans.ttf").string();

int InkOf(const CellMask& mask) { return static_cast<int>(std::count(mask.begin(), mask.end(), 1)); }

bool InkAt(const CellMask& mask, int x, int y) { return mask[y * CELL_WIDTH + x] != 0; }

Bytes ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A table no build would make, to show that a refused face leaves it alone.
GlyphMaskTable MarkedTable() {
  GlyphMaskTable table;
  for (int code = 0; code < kGlyphCodes; ++code) table.rows[code].fill(code % 2);
  return table;
}

// Each test draws its masks: a cache of its own, empty at the start.
using GlyphFaceTest = CacheHomeTest;

GlyphMaskTable BuiltInTable() {
  GlyphMaskTable table;
  CopyBuiltInGlyphTable(table);
  return table;
}

TEST_F(GlyphFaceTest, TheBuiltInTableHasASpaceWithoutInkAndAnA) {
  const GlyphMaskTable table = BuiltInTable();
  EXPECT_EQ(InkOf(table.rows[' ']), 0);
  const CellMask& a = table.rows['A'];
  // A narrow apex above two legs that stand on the same row, wider apart.
  int top = CELL_HEIGHT, bottom = -1;
  for (int y = 0; y < CELL_HEIGHT; ++y) {
    for (int x = 0; x < CELL_WIDTH; ++x) {
      if (InkAt(a, x, y)) top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  ASSERT_LT(top, bottom);
  EXPECT_GE(bottom - top, 6) << "an 'A' stands most of the cell's height";
  int apex_ink = 0, first = CELL_WIDTH, last = -1;
  for (int x = 0; x < CELL_WIDTH; ++x) {
    apex_ink += InkAt(a, x, top);
    if (InkAt(a, x, bottom)) first = std::min(first, x), last = std::max(last, x);
  }
  EXPECT_LE(apex_ink, 2);
  EXPECT_GE(last - first, 4) << "the legs stand apart";
  EXPECT_FALSE(InkAt(a, (first + last) / 2, bottom)) << "nothing between the legs";
  // Every printable ASCII character but the space leaves ink, save the
  // underscore: it lies below the cell's one row under the baseline.
  for (int code = '!'; code <= '~'; ++code) {
    if (code != '_') {
      EXPECT_GT(InkOf(table.rows[code]), 0) << "code " << code;
    }
  }
}

// The table built in at build time is the one FreeType draws from the same
// file now, bit for bit, and the one the engine starts with; so is the face
// found by its name.
TEST_F(GlyphFaceTest, TheBuiltInTableIsTheDefaultFaceDrawnNow) {
  GlyphMaskTable drawn, by_name;
  ASSERT_EQ(BuildGlyphMaskTableFromFont(GW_DEFAULT_FACE_FILE, drawn, MaskCache::kBypass), "");
  ASSERT_EQ(BuildGlyphMaskTableFromFont(kBuiltInGlyphFace, by_name, MaskCache::kBypass), "");
  for (int code = 1; code < kGlyphCodes; ++code) {
    EXPECT_TRUE(kBuiltInGlyphRows[code] == PackedRows(drawn.rows[code])) << "code " << code;
  }
  EXPECT_TRUE(kBuiltInGlyphRows[0] == GlyphRows{}) << "row 0 is never written";
  EXPECT_TRUE(by_name.rows == drawn.rows);
  TheGlyphMaskTable() = GlyphMaskTable{};
  ASSERT_EQ(StartEngine(), "");
  EXPECT_TRUE(TheGlyphMaskTable().rows == drawn.rows);
}

// Codes are characters of code page 1252: 0x80 is the euro sign, while
// control codes and the five codes the page leaves out are characters the
// face lacks, which draw its glyph 0 (a box).
TEST_F(GlyphFaceTest, CodesAreCodePage1252AndMissingCharactersDrawGlyphZero) {
  const GlyphMaskTable table = BuiltInTable();
  const CellMask& box = table.rows[1];
  EXPECT_GT(InkOf(box), 0);
  for (int code : {0x09, 0x1F, 0x7F, 0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
    EXPECT_TRUE(table.rows[code] == box) << "code " << code;
  }
  for (int code : {0x80, 0x8A, 0x99, 0x9F, 0xA0, 0xFF}) {
    EXPECT_FALSE(table.rows[code] == box) << "code " << code;
  }
  EXPECT_FALSE(table.rows[0x80] == table.rows['C']) << "the euro sign is not a C";
}

std::uint32_t BigEndian(const Bytes& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = 0; i < size; ++i) value = value << 8 | bytes[at + i];
  return value;
}

void PutBigEndian(Bytes& bytes, std::uint32_t value, int size) {
  for (int i = size - 1; i >= 0; --i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The font with one more table: the directory rewritten with its entry in tag
// order, the tables after it where they were (checksums are not checked).
Bytes WithTable(const Bytes& font, const char (&tag)[5], const Bytes& table) {
  const std::uint32_t count = BigEndian(font, 4, 2);
  const std::uint32_t new_tag = BigEndian(Bytes(tag, tag + 4), 0, 4);
  const std::uint32_t shift = 16;  // every table moves down by the new directory entry
  Bytes out(font.begin(), font.begin() + 4);
  PutBigEndian(out, count + 1, 2);
  out.insert(out.end(), font.begin() + 6, font.begin() + 12);
  bool placed = false;
  const auto put_new = [&] {
    PutBigEndian(out, new_tag, 4);
    PutBigEndian(out, 0, 4);
    PutBigEndian(out, static_cast<std::uint32_t>(font.size() + shift), 4);
    PutBigEndian(out, static_cast<std::uint32_t>(table.size()), 4);
    placed = true;
  };
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t entry = 12 + 16 * i;
    if (!placed && BigEndian(font, entry, 4) > new_tag) put_new();
    out.insert(out.end(), font.begin() + entry, font.begin() + entry + 8);
    PutBigEndian(out, BigEndian(font, entry + 8, 4) + shift, 4);
    out.insert(out.end(), font.begin() + entry + 12, font.begin() + entry + 16);
  }
  if (!placed) put_new();
  out.insert(out.end(), font.begin() + 12 + 16 * count, font.end());
  out.insert(out.end(), table.begin(), table.end());
  return out;
}

// A VDMX table of one group for all devices, with one record per size.
struct VdmxRecord {
  int size, y_max, y_min;
};
Bytes Vdmx(int first_size, int last_size, const std::vector<VdmxRecord>& records, std::size_t cut_to = 0) {
  Bytes table;
  for (int word : {1, 1, 1}) PutBigEndian(table, word, 2);  // version, records, ratios
  for (int byte : {1, 0, 0, 0}) PutBigEndian(table, byte, 1);  // a character set, any ratio
  PutBigEndian(table, 12, 2);  // the group's offset
  PutBigEndian(table, static_cast<std::uint32_t>(records.size()), 2);
  PutBigEndian(table, first_size, 1);
  PutBigEndian(table, last_size, 1);
  for (const VdmxRecord& r : records) {
    for (int value : {r.size, r.y_max, r.y_min}) PutBigEndian(table, static_cast<std::uint16_t>(value), 2);
  }
  if (cut_to) table.resize(cut_to);
  return table;
}

// The mask moved up by `rows` (down when negative), what leaves the cell lost.
CellMask Shifted(const CellMask& mask, int rows) {
  CellMask shifted{};
  for (int y = 0; y < CELL_HEIGHT; ++y) {
    const int from = y + rows;
    if (from < 0 || from >= CELL_HEIGHT) continue;
    for (int x = 0; x < CELL_WIDTH; ++x) shifted[y * CELL_WIDTH + x] = mask[from * CELL_WIDTH + x];
  }
  return shifted;
}

// A VDMX record for the glyph font's 13 pixels sets the ascent (the default
// face's own is 12): glyphs move up by the difference. Records for other
// sizes, and a table cut short, leave the scaled ascent.
TEST_F(GlyphFaceTest, AVdmxRecordForThirteenPixelsSetsTheAscent) {
  const Bytes face_bytes = ReadFileBytes(GW_DEFAULT_FACE_FILE);
  GlyphMaskTable plain;
  ASSERT_EQ(BuildGlyphMaskTableFromFont(GW_DEFAULT_FACE_FILE, plain), "");
  struct Case {
    const char* name;
    Bytes vdmx;
    int rows_up;
  };
  const Case cases[] = {
      {"ascent 10", Vdmx(8, 20, {{12, 9, -3}, {13, 10, -2}, {14, 11, -3}}), 2},
      {"ascent 13", Vdmx(13, 13, {{13, 13, -1}}), -1},
      {"no record for 13", Vdmx(8, 20, {{12, 9, -3}, {14, 11, -3}}), 0},
      {"group from 14", Vdmx(14, 20, {{13, 10, -2}}), 0},
      {"cut short", Vdmx(8, 20, {{12, 9, -3}, {13, 10, -2}}, 20), 0},
  };
  for (const Case& c : cases) {
    const std::string path = scratch_.Write("vdmx.ttf", WithTable(face_bytes, "VDMX", c.vdmx));
    GlyphMaskTable table;
    ASSERT_EQ(BuildGlyphMaskTableFromFont(path, table), "") << c.name;
    // The 'A' stands clear of the cell's edges and of every cut-off line here.
    EXPECT_TRUE(table.rows['A'] == Shifted(plain.rows['A'], c.rows_up)) << c.name;
  }
}

struct RefusedFace {
  const char* name;
  std::string font;  // a name, or the file written for the case
  const char* message_part;
};

TEST_F(GlyphFaceTest, RefusedFacesGiveTheirMessageAndLeaveTheTableAlone) {
  const Bytes face_bytes = ReadFileBytes(GW_DEFAULT_FACE_FILE);
  ASSERT_GT(face_bytes.size(), 1000u);
  const auto first_bytes = [&](std::size_t count) { return Bytes(face_bytes.begin(), face_bytes.begin() + count); };
  // The glyph outlines gone: the table directory promises more than the file holds.
  const std::string half = scratch_.Write("half.ttf", first_bytes(face_bytes.size() / 2));
  const std::string header = scratch_.Write("header.ttf", first_bytes(12));
  const std::string empty = scratch_.Write("empty.ttf", {});
  const std::string text = scratch_.Write("notes.ttf", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't', '\n'});
  const RefusedFace cases[] = {
      {"missing name", "No Such Face Anywhere", "is not installed"},
      {"proportional face", "DejaVu Sans", "is not monospace"},
      {"proportional face by file", kProportionalFaceFile, "is not monospace"},
      {"missing file", (scratch_.path() / "absent.ttf").string(), "does not exist"},
      {"truncated to half", half, "cannot be read"},
      {"truncated to its header", header, "cannot be read"},
      {"empty file", empty, "cannot be read"},
      {"text file", text, "cannot be read"},
  };
  for (const RefusedFace& c : cases) {
    GlyphMaskTable table = MarkedTable();
    const std::string message = BuildGlyphMaskTableFromFont(c.font, table);
    EXPECT_NE(message.find(c.message_part), std::string::npos) << c.name << ": " << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << c.name << ": one line";
    EXPECT_TRUE(table.rows == MarkedTable().rows) << c.name << ": the table was changed";
  }
}

}  // namespace

namespace {

std::vector<char32_t> FaceClassCharacters() {
  std::vector<char32_t> characters;
  for (const CharacterRange range : {kBoxDrawing, kGeometricShapes}) {
    for (char32_t c = range.first; c <= range.last; ++c) characters.push_back(c);
  }
  return characters;
}

std::optional<CellBits> DefaultFaceGlyph(char32_t character) {
  StartEngine();
  std::vector<std::optional<CellBits>> masks;
  EXPECT_EQ(FaceGlyphMasks(std::vector<char32_t>{character}, masks), "");
  return masks[0];
}

}  // namespace

// The box drawing and geometric shapes built in are the default face's drawn
// now, by file and (through StartEngine) as a face chosen by name would give
// them; the face has every one of them.
TEST_F(GlyphFaceTest, TheBuiltInFaceGlyphsAreTheDefaultFaceDrawnNow) {
  const std::vector<char32_t> characters = FaceClassCharacters();
  std::vector<std::optional<CellMask>> drawn;
  ASSERT_EQ(DrawCharactersFromFont(GW_DEFAULT_FACE_FILE, characters, drawn), "");
  ASSERT_EQ(kBuiltInFaceGlyphs.size(), characters.size());
  for (std::size_t i = 0; i < characters.size(); ++i) {
    ASSERT_TRUE(drawn[i]) << std::hex << static_cast<unsigned>(characters[i]);
    EXPECT_EQ(kBuiltInFaceGlyphs[i].character, characters[i]);
    EXPECT_TRUE(kBuiltInFaceGlyphs[i].rows == PackedRows(*drawn[i])) << std::hex << static_cast<unsigned>(characters[i]);
  }
  ASSERT_EQ(StartEngine(GW_DEFAULT_FACE_FILE), "");
  std::vector<std::optional<CellBits>> chosen;
  ASSERT_EQ(FaceGlyphMasks(characters, chosen), "");
  for (std::size_t i = 0; i < characters.size(); ++i) {
    ASSERT_TRUE(chosen[i]);
    EXPECT_EQ(*chosen[i], CellBitsFromMask(*drawn[i])) << std::hex << static_cast<unsigned>(characters[i]);
  }
  ASSERT_EQ(StartEngine(), "");
}

// Shapes any rendering of the face gives: the light lines run across the
// whole cell, the black square is solid; braille is not the face's.
TEST_F(GlyphFaceTest, FaceGlyphsHaveTheirShapes) {
  const auto row_of = [](const CellBits& bits, int y) { return CellRowOf(bits, y); };
  const CellBits horizontal = *DefaultFaceGlyph(0x2500), vertical = *DefaultFaceGlyph(0x2502);
  int full_rows = 0;
  for (int y = 0; y < CELL_HEIGHT; ++y) full_rows += row_of(horizontal, y) == 0xFF;
  EXPECT_GE(full_rows, 1);
  std::uint8_t column = 0xFF;
  for (int y = 0; y < CELL_HEIGHT; ++y) column &= row_of(vertical, y);
  EXPECT_NE(column, 0) << "a column inked in every row";
  const CellBits square = *DefaultFaceGlyph(0x25A0);
  EXPECT_GE(std::popcount(square.low) + std::popcount(square.high), 25);
  EXPECT_FALSE(DefaultFaceGlyph(0x6F22));
}

// A character listed one by one beyond the built-in glyphs is drawn from the
// default face itself, as the Windows build draws it.
TEST_F(GlyphFaceTest, DefaultFaceDrawsCharactersBeyondTheBuiltInOnes) {
  const std::vector<char32_t> smiley = {0x263A};
  std::vector<std::optional<CellMask>> drawn;
  ASSERT_EQ(DrawCharactersFromFont(GW_DEFAULT_FACE_FILE, smiley, drawn), "");
  ASSERT_TRUE(drawn[0]);
  const std::optional<CellBits> mask = DefaultFaceGlyph(0x263A);
  ASSERT_TRUE(mask);
  EXPECT_EQ(*mask, CellBitsFromMask(*drawn[0]));
}
