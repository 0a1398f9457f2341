// The face remembered between runs: taken with its cached table only while
// nothing it depends on has changed; after any change the face is found
// again, with the same masks, and remembered anew.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "engine/face_memo_linux.h"
#include "engine/font_libraries_linux.h"
#include "engine/glyph_face_linux.h"
#include "tests/native/cache_home_fixture.h"

namespace {

// Sets an environment variable for a scope and puts the old value back.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    Set(value);
  }
  ~ScopedVariable() { Set(old_); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  void Set(const std::optional<std::string>& value) {
    if (value) {
      setenv(name_, value->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  const char* name_;
  std::optional<std::string> old_;
};

void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

struct Built {
  std::string message;
  bool from_memo = false;
  GlyphMaskTable table;
};

// The user's configuration in the scratch folder too, so a test may add to it.
class FaceMemoTest : public CacheHomeTest {
 protected:
  void SetUp() override {
    CacheHomeTest::SetUp();
    config_home_.emplace("XDG_CONFIG_HOME", (scratch_.path() / "config").string());
  }
  void TearDown() override {
    config_home_.reset();
    CacheHomeTest::TearDown();
  }

  // After the file clock's lag, so that the scratch files just made do not
  // count as changed during the lookup.
  static Built Build(const std::string& font) {
    std::this_thread::sleep_for(kFileClockLag + std::chrono::milliseconds(20));
    Built built;
    built.message = BuildGlyphMaskTableFromFont(font, built.table, &built.from_memo);
    return built;
  }
  std::filesystem::path CacheFolder() const { return scratch_.path() / "cache" / "glyphwright"; }
  std::filesystem::path CopyOfDefaultFace() const {
    const std::filesystem::path face = scratch_.path() / "face.ttf";
    std::filesystem::copy_file(GW_DEFAULT_FACE_FILE, face, std::filesystem::copy_options::overwrite_existing);
    return face;
  }

 private:
  std::optional<ScopedVariable> config_home_;
};

TEST_F(FaceMemoTest, AFaceFoundOnceIsTakenFromTheMemoWithTheSameMasks) {
  const Built reference = Build(GW_DEFAULT_FACE_FILE);
  ASSERT_EQ(reference.message, "");
  // The default face is asked for by its name, and the file was asked for above.
  const struct {
    const char* name;
    std::string font;
    bool asked_before;
  } cases[] = {
      {"the default", "", false},
      {"by name", kDefaultGlyphFace, true},
      {"by file", GW_DEFAULT_FACE_FILE, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Built first = Build(c.font);
    const Built second = Build(c.font);
    ASSERT_EQ(first.message, "");
    ASSERT_EQ(second.message, "");
    EXPECT_EQ(first.from_memo, c.asked_before);
    EXPECT_TRUE(second.from_memo);
    EXPECT_TRUE(second.table.rows == reference.table.rows);
  }
}

TEST_F(FaceMemoTest, AChangeToWhatTheFaceDependsOnFindsItAgainWithTheSameMasks) {
  const std::filesystem::path face = CopyOfDefaultFace();
  const struct {
    const char* name;
    std::string font;
    std::function<void()> change;
  } cases[] = {
      {"a configuration file of the user's appears", kDefaultGlyphFace,
       [&] {
         WriteText(scratch_.path() / "config" / "fontconfig" / "fonts.conf",
                   "<?xml version=\"1.0\"?>\n<fontconfig/>\n");
       }},
      {"fontconfig's cache folder of the user's changes", "",
       [&] { WriteText(scratch_.path() / "cache" / "fontconfig" / "new.cache", "x"); }},
      {"the face file is rewritten", face.string(),
       [&] {
         CopyOfDefaultFace();
         std::filesystem::last_write_time(face, std::filesystem::last_write_time(face) - std::chrono::hours(1));
       }},
      {"the memo is damaged", "",
       [&] {
         for (const auto& entry : std::filesystem::directory_iterator(CacheFolder())) {
           if (!entry.path().filename().string().starts_with("face-")) continue;
           std::fstream memo(entry.path(), std::ios::binary | std::ios::in | std::ios::out);
           memo.seekp(30);
           memo.put('#');
         }
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Built found = Build(c.font);
    ASSERT_EQ(found.message, "");
    ASSERT_TRUE(Build(c.font).from_memo);
    c.change();
    const Built again = Build(c.font);
    EXPECT_EQ(again.message, "");
    EXPECT_FALSE(again.from_memo);
    EXPECT_TRUE(again.table.rows == found.table.rows);
    EXPECT_TRUE(Build(c.font).from_memo) << "remembered anew";
  }
}

// The masks depend on the FreeType library that drew them: the memo records
// its file, and a memo whose library changed or went is not used.
TEST_F(FaceMemoTest, TheLibraryTheMasksWereDrawnWithIsChecked) {
  const Built found = Build("");
  ASSERT_EQ(found.message, "");
  const std::optional<std::string> key = FaceMemoKey(kDefaultGlyphFace, false);
  ASSERT_TRUE(key.has_value());
  const std::filesystem::path memo_file = FaceMemoFile(CacheFolder(), *key);
  std::optional<FaceMemo> memo = ReadFaceMemo(memo_file, *key);
  ASSERT_TRUE(memo.has_value());
  EXPECT_TRUE(std::filesystem::exists(memo->freetype_file)) << memo->freetype_file;
  FaceMemo without_library = *memo;
  without_library.freetype_file.clear();
  EXPECT_FALSE(WriteFaceMemo(memo_file, *key, without_library)) << "a memo needs its library";

  // The memo made to watch a stand-in for the library, which the cases change.
  const std::filesystem::path library = scratch_.path() / "libfreetype.so.6";
  const struct {
    const char* name;
    std::function<void()> change;
  } cases[] = {
      {"the library changed", [&] { WriteText(library, "another build"); }},
      {"the library is gone", [&] { std::filesystem::remove(library); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteText(library, "a build");
    FaceMemo watching = *memo;
    watching.freetype_file = library.string();
    ASSERT_TRUE(WriteFaceMemo(memo_file, *key, watching));
    ASSERT_TRUE(Build("").from_memo);
    c.change();
    const Built again = Build("");
    EXPECT_EQ(again.message, "");
    EXPECT_FALSE(again.from_memo);
    EXPECT_TRUE(again.table.rows == found.table.rows);
  }
}

// A watched path or the library changed while the face was looked up: the
// answer may be older than the stamps, so the memo is not written.
TEST_F(FaceMemoTest, AChangeDuringTheLookupIsNotRemembered) {
  ASSERT_EQ(Build("").message, "");
  const std::optional<std::string> key = FaceMemoKey(kDefaultGlyphFace, false);
  ASSERT_TRUE(key.has_value());
  const std::filesystem::path memo_file = FaceMemoFile(CacheFolder(), *key);
  const std::optional<FaceMemo> memo = ReadFaceMemo(memo_file, *key);
  ASSERT_TRUE(memo.has_value());
  const std::filesystem::path changed = scratch_.path() / "changed.conf";
  const std::filesystem::path library = scratch_.path() / "libfreetype.so.6";
  const long long now_ns =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  const long long hour_ns = 3600LL * 1'000'000'000LL;
  const struct {
    const char* name;
    long long unsure_from_ns;
    bool library_changed;
    bool written;
  } cases[] = {
      {"a watched file changed after the lookup began", now_ns - hour_ns, false, false},
      {"the library changed after the lookup began", now_ns - hour_ns, true, false},
      {"the changes came before the lookup", now_ns + hour_ns, false, true},
      {"no lookup to race with", 0, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteText(changed, "<fontconfig/>");
    WriteText(library, "a build");
    FaceMemo racing = *memo;
    racing.watched.push_back(changed.string());
    if (c.library_changed) racing.freetype_file = library.string();
    racing.unsure_from_ns = c.unsure_from_ns;
    std::filesystem::remove(memo_file);
    EXPECT_EQ(WriteFaceMemo(memo_file, *key, racing), c.written);
    EXPECT_EQ(std::filesystem::exists(memo_file), c.written);
  }
}

TEST_F(FaceMemoTest, TheEnvironmentIsPartOfTheMemoOrRulesItOut) {
  const Built found = Build("");
  ASSERT_EQ(found.message, "");
  {
    // Another language may make fontconfig prefer another face of a family.
    ScopedVariable language("LC_ALL", "ja_JP.UTF-8");
    EXPECT_FALSE(Build("").from_memo);
    EXPECT_TRUE(Build("").from_memo);
  }
  EXPECT_TRUE(Build("").from_memo) << "each environment keeps its own memo";
  // A configuration the environment chooses is read in full every time.
  ScopedVariable file("FONTCONFIG_FILE", "/etc/fonts/fonts.conf");
  for (int run = 0; run < 2; ++run) {
    const Built built = Build("");
    EXPECT_EQ(built.message, "");
    EXPECT_FALSE(built.from_memo);
    EXPECT_TRUE(built.table.rows == found.table.rows);
  }
}

TEST_F(FaceMemoTest, ARefusedFaceIsNeverRemembered) {
  for (int run = 0; run < 2; ++run) {
    const Built built = Build("DejaVu Sans");
    EXPECT_EQ(built.message, "font \"DejaVu Sans\" is not monospace") << "run " << run;
    EXPECT_FALSE(built.from_memo);
  }
}

TEST(FontLibrariesTest, BothLibrariesLoadAndFreetypeSaysWhereItCameFrom) {
  std::string error;
  const FreetypeFunctions* freetype = Freetype(error);
  ASSERT_NE(freetype, nullptr) << error;
  EXPECT_TRUE(std::filesystem::path(freetype->file).is_absolute()) << freetype->file;
  EXPECT_NE(Fontconfig(error), nullptr) << error;
}

}  // namespace
