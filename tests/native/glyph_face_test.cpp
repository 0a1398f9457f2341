// The native glyph masks: the default face, a face by file, and the faces
// that must be refused with a message and no change to the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/glyph_face_linux.h"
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
  for (int code = 0; code < GLYPH_CODES; ++code) table.rows[code].fill(code % 2);
  return table;
}

class GlyphFaceTest : public testing::Test {
 protected:
  ScratchDirectory scratch_;
};

TEST_F(GlyphFaceTest, DefaultFaceDrawsASpaceWithoutInkAndAnA) {
  GlyphMaskTable table;
  ASSERT_EQ(BuildGlyphMaskTableFromFont("", table), "");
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

TEST_F(GlyphFaceTest, TheDefaultFaceByNameAndByFileGiveTheDefaultTable) {
  GlyphMaskTable by_default, by_name, by_file;
  ASSERT_EQ(BuildGlyphMaskTableFromFont("", by_default), "");
  ASSERT_EQ(BuildGlyphMaskTableFromFont(kDefaultGlyphFace, by_name), "");
  ASSERT_EQ(BuildGlyphMaskTableFromFont(GW_DEFAULT_FACE_FILE, by_file), "");
  EXPECT_TRUE(by_name.rows == by_default.rows);
  EXPECT_TRUE(by_file.rows == by_default.rows);
  EXPECT_EQ(InkOf(by_default.rows[0]), 0) << "row 0 is never written";
}

// Codes are characters of code page 1252: 0x80 is the euro sign, while
// control codes and the five codes the page leaves out are characters the
// face lacks, which draw its glyph 0 (a box).
TEST_F(GlyphFaceTest, CodesAreCodePage1252AndMissingCharactersDrawGlyphZero) {
  GlyphMaskTable table;
  ASSERT_EQ(BuildGlyphMaskTableFromFont("", table), "");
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
