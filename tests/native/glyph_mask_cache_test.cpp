// The glyph mask table kept on disk: read back only whole and under its own
// key; a damaged, foreign or stale file is drawn again, never used or fatal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/bilevel_glyph_linux.h"
#include "engine/glyph_face_linux.h"
#include "engine/glyph_mask_cache_linux.h"
#include "tests/native/cache_home_fixture.h"
#include "tests/native/decoder_test_support.h"

namespace {

// No font at this path is opened: the key only names the cache file and is stored in it as plain
// text, where the tests search for it and for its "a.ttf".
const std::string kKey = "font=/fonts/a.ttf index=0 pixels=13 drawing=test";

// Since 7 leaves 1 when divided by 3, each code's pattern is its neighbour's moved by one pixel,
// so rows read back one code off would not compare equal. Code 0 gets ink too, which lets a test
// see that its row is not stored.
GlyphMaskTable PatternTable() {
  GlyphMaskTable table;
  for (int code = 0; code < kGlyphCodes; ++code) {
    for (int j = 0; j < CELL_PIXELS; ++j) table.rows[code][j] = static_cast<std::uint8_t>((code * 7 + j) % 3 == 0);
  }
  return table;
}

// A file that cannot be opened gives an empty string, not an error.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is a temporary, closed at the end of the statement, so the bytes are in the file
// before the next line reads it. Missing folders are not created and a failed open goes unnoticed.
void WriteAll(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The cache of every test in a folder of its own.
class GlyphMaskCacheTest : public CacheHomeTest {
 protected:
  // Must stay the folder the table builder itself uses, because OnlyCacheFile looks here for what
  // the builder wrote.
  std::filesystem::path Folder() const { return scratch_.path() / "cache" / "glyphwright"; }
  // The one table the cache folder holds.
  std::filesystem::path OnlyCacheFile() const {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(Folder())) {
      if (entry.path().filename().string().starts_with("masks-")) files.push_back(entry.path());
    }
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value; hence
    // the empty path when nothing was found.
    EXPECT_EQ(files.size(), 1u);
    return files.empty() ? std::filesystem::path() : files.front();
  }
};

TEST_F(GlyphMaskCacheTest, ATableIsReadBackOnlyWholeAndUnderItsOwnKey) {
  const GlyphMaskTable table = PatternTable();
  const std::filesystem::path file = MaskCacheFile(Folder(), kKey);
  ASSERT_TRUE(WriteCachedMasks(file, kKey, table));
  const std::string good = ReadAll(file);
  // One separator byte stands between the key and the masks.
  const std::size_t first_mask_byte = good.find(kKey) + kKey.size() + 1;
  struct Case {
    const char* what;
    // Takes the bytes by value, so each case damages a fresh copy of the good file; the key asked
    // for stays kKey unless the case names another.
    std::function<std::string(std::string)> damage;
    std::string key = kKey;
  };
  const Case cases[] = {
      {"empty file", [](std::string) { return std::string(); }},
      {"one byte short", [](std::string bytes) { return bytes.substr(0, bytes.size() - 1); }},
      {"one byte more", [](std::string bytes) { return bytes + '\0'; }},
      {"a mask bit flipped", [&](std::string bytes) { bytes[first_mask_byte + 500] ^= 1; return bytes; }},
      {"the checksum changed", [](std::string bytes) { bytes.back() ^= 0x40; return bytes; }},
      {"the key in the file changed", [](std::string bytes) { bytes[bytes.find("a.ttf")] = 'b'; return bytes; }},
      {"the header changed", [](std::string bytes) { bytes[0] = 'G'; return bytes; }},
      {"asked under another key", [](std::string bytes) { return bytes; }, kKey + " "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteAll(file, c.damage(good));
    GlyphMaskTable read;
    EXPECT_FALSE(ReadCachedMasks(file, c.key, read));
    EXPECT_TRUE(read.rows == GlyphMaskTable{}.rows) << "the table is left alone";
  }
  GlyphMaskTable read;
  EXPECT_FALSE(ReadCachedMasks(Folder() / "missing", kKey, read));
  // The same bytes undamaged must be accepted, which shows that the refusals above came from the
  // damage or the key.
  WriteAll(file, good);
  ASSERT_TRUE(ReadCachedMasks(file, kKey, read));
  // Row 0 is never written.
  EXPECT_TRUE(read.rows[0] == CellMask{});
  EXPECT_TRUE(std::equal(read.rows.begin() + 1, read.rows.end(), table.rows.begin() + 1));
}

TEST_F(GlyphMaskCacheTest, WritingLeavesOnlyTheFileBehind) {
  const std::filesystem::path file = MaskCacheFile(Folder(), kKey);
  // WriteAll below needs the folder to exist.
  std::filesystem::create_directories(Folder());
  // What a process of this number left when it was killed while writing.
  const std::filesystem::path leftover = file.string() + ".tmp-" + std::to_string(getpid());
  WriteAll(leftover, "part of a table");
  // The first write meets the leftover temporary file, the second a finished table under the final
  // name; both must succeed.
  for (int write = 0; write < 2; ++write) ASSERT_TRUE(WriteCachedMasks(file, kKey, PatternTable())) << write;
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(Folder())) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{file.filename().string()});
  GlyphMaskTable read;
  EXPECT_TRUE(ReadCachedMasks(file, kKey, read));
}

TEST_F(GlyphMaskCacheTest, AFaceIsDrawnOnceAndADamagedFileIsDrawnAgain) {
  GlyphMaskTable drawn, cached, repaired;
  ASSERT_EQ(BuildGlyphMaskTableFromFont(GW_DEFAULT_FACE_FILE, drawn), "");
  const std::filesystem::path file = OnlyCacheFile();
  ASSERT_EQ(BuildGlyphMaskTableFromFont(GW_DEFAULT_FACE_FILE, cached), "");
  EXPECT_TRUE(cached.rows == drawn.rows);
  // Every mask byte flipped, the file's length kept: the checksum no longer agrees.
  std::string bytes = ReadAll(file);
  // The file ends with 8 checksum bytes, and before them come the masks: one byte for each row of
  // 8 pixels, so 13 for each glyph, with code 0 left out. Flipping the lowest bit changes a pixel
  // in every row, so a table taken from this file could not equal the drawn one.
  for (std::size_t i = bytes.size() - 8 - std::size_t{kGlyphCodes - 1} * CELL_HEIGHT; i < bytes.size() - 8; ++i) {
    bytes[i] ^= 1;
  }
  WriteAll(file, bytes);
  ASSERT_EQ(BuildGlyphMaskTableFromFont(GW_DEFAULT_FACE_FILE, repaired), "");
  EXPECT_TRUE(repaired.rows == drawn.rows);
  EXPECT_NE(ReadAll(file), bytes) << "the damaged file is replaced";
}

TEST_F(GlyphMaskCacheTest, AFontFileReplacedInPlaceIsCheckedAndDrawnAgain) {
  const std::filesystem::path face = scratch_.path() / "face.ttf";
  std::filesystem::copy_file(GW_DEFAULT_FACE_FILE, face);
  GlyphMaskTable table;
  // This success leaves a cached table for the path, without which the refusal below would prove
  // nothing about the cache.
  ASSERT_EQ(BuildGlyphMaskTableFromFont(face.string(), table), "");
  // A proportional face under the same name must be refused, not taken from the cache.
  std::filesystem::copy_file(std::filesystem::path(GW_DEFAULT_FACE_FILE).parent_path() / "DejaVuSans.ttf", face,
                             std::filesystem::copy_options::overwrite_existing);
  EXPECT_EQ(BuildGlyphMaskTableFromFont(face.string(), table), "font \"" + face.string() + "\" is not monospace");
}

TEST_F(GlyphMaskCacheTest, AnUnusableCacheFolderOnlyCostsTheDrawing) {
  GlyphMaskTable expected, table;
  // Drawn while the cache still works, as the reference for the table built without one.
  ASSERT_EQ(BuildGlyphMaskTableFromFont(GW_DEFAULT_FACE_FILE, expected), "");
  // The cache's place is taken by a file: nothing can be read or written there.
  WriteAll(scratch_.path() / "blocked", "x");
  // A folder cannot be made beneath a plain file, so reading and writing the cache both fail, yet
  // the builder must still return an empty message.
  setenv("XDG_CACHE_HOME", (scratch_.path() / "blocked").c_str(), 1);
  ASSERT_EQ(BuildGlyphMaskTableFromFont(GW_DEFAULT_FACE_FILE, table), "");
  EXPECT_TRUE(table.rows == expected.rows);
}

}  // namespace
