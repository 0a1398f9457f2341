// The default path split, the file-name check and the filter list of the file dialogs.
#include "ui/dialog_paths.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace std::string_literals;

namespace {

// One row of the table: a path and the two parts expected back. `name` becomes part of the test's
// name, so it must be unique in its table and use letters, digits and underscores.
struct SplitCase {
  const char* name;
  std::string defaultPath;
  std::string directory;
  std::string fileName;
};

// CTest lists each case by its name instead of its raw bytes.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class SplitDefaultPathTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitDefaultPathTest, GivesInitialFolderAndName) {
  const SplitCase& c = GetParam();
  const DefaultPathParts parts = SplitDefaultPath(c.defaultPath);
  EXPECT_EQ(parts.directory, c.directory) << c.name;
  EXPECT_EQ(parts.file_name, c.fileName) << c.name;
}

// The cases fix these rules: the split is at the last backslash, which neither part keeps, so a
// drive root gives "C:". Without a backslash the whole text is tried as the name. A name with a
// wildcard, slash or colon comes back empty while the folder stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitDefaultPathTest,
    testing::Values(
        SplitCase{"folder_and_name", "C:\\Pictures\\cat.png", "C:\\Pictures", "cat.png"},
        SplitCase{"trailing_backslash", "C:\\Pictures\\", "C:\\Pictures", ""},
        SplitCase{"drive_root", "C:\\cat.png", "C:", "cat.png"},
        SplitCase{"bare_drive_root", "C:\\", "C:", ""},
        SplitCase{"no_backslash", "cat.png", "", "cat.png"},
        SplitCase{"leading_backslash_only", "\\cat.png", "", ""},
        SplitCase{"forward_slashes", "C:/Pictures/cat.png", "", ""},
        SplitCase{"wildcard_pattern", "C:\\Pictures\\*.png", "C:\\Pictures", ""},
        SplitCase{"question_mark", "C:\\Pictures\\cat?.png", "C:\\Pictures", ""},
        SplitCase{"relative_folder", "Pictures\\cat.png", "Pictures", "cat.png"},
        SplitCase{"last_backslash_wins", "a\\b\\c\\d.txt", "a\\b\\c", "d.txt"},
        // 0xF6 is a letter in the ANSI code page, not a control byte.
        SplitCase{"ansi_letter", "D:\\Sch\xF6ne\\Bild.jpg", "D:\\Sch\xF6ne", "Bild.jpg"},
        SplitCase{"empty", "", "", ""}),
    [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

struct NameCase {
  const char* name;
  // Has to be a std::string: the zero_byte case carries a byte 0 in the middle, where a C string
  // would end.
  std::string fileName;
  bool valid;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NameCase.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class IsValidFileNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(IsValidFileNameTest, AcceptsOnlyPlainNames) {
  const NameCase& c = GetParam();
  EXPECT_EQ(IsValidFileName(c.fileName), c.valid) << c.name;
}

// byte_31 and space_is_not_control pin the limit from both sides: 0x1F is refused, 0x20 accepted.
// high_byte would catch a comparison on signed char, where 0xF6 is negative and so below 0x20.
INSTANTIATE_TEST_SUITE_P(
    Cases, IsValidFileNameTest,
    testing::Values(NameCase{"plain", "cat.png", true}, NameCase{"blank_inside", "my cat.png", true},
                    NameCase{"no_extension", "readme", true}, NameCase{"high_byte", "Sch\xF6ne.txt", true},
                    NameCase{"space_is_not_control", " ", true}, NameCase{"empty", "", false},
                    NameCase{"quote", "a\"b", false}, NameCase{"backslash", "a\\b", false},
                    NameCase{"slash", "a/b", false}, NameCase{"colon", "C:", false},
                    NameCase{"asterisk", "*.txt", false}, NameCase{"question_mark", "a?.txt", false},
                    NameCase{"less_than", "a<b", false}, NameCase{"greater_than", "a>b", false},
                    NameCase{"bar", "a|b", false}, NameCase{"tab", "a\tb", false},
                    NameCase{"byte_31", "a\x1f", false}, NameCase{"zero_byte", "a\0b"s, false}),
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

struct FilterCase {
  const char* name;
  std::string pattern;
  // Compared with its full length, so the number of closing zero bytes counts too.
  std::string filter;
};

void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

class BuildDialogFilterTest : public testing::TestWithParam<FilterCase> {};

TEST_P(BuildDialogFilterTest, TurnsBarsIntoZeroBytes) {
  const FilterCase& c = GetParam();
  EXPECT_EQ(BuildDialogFilter(c.pattern), c.filter) << c.name;
}

// Each bar becomes one zero byte and two more are appended, so the 10 characters of "Text|*.txt"
// give 12 bytes and a trailing bar leaves three zeros at the end. The s suffix is essential:
// without it an expected value would stop at its first zero byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, BuildDialogFilterTest,
    testing::Values(FilterCase{"text", "Text|*.txt", "Text\0*.txt\0\0"s},
                    // The display name keeps its trailing blank.
                    FilterCase{"image", "Image |*.bmp;*.png;*.jpg", "Image \0*.bmp;*.png;*.jpg\0\0"s},
                    FilterCase{"empty", "", "\0\0"s},
                    FilterCase{"two_pairs", "A|*.a|B|*.b", "A\0*.a\0B\0*.b\0\0"s},
                    FilterCase{"trailing_bar", "Text|*.txt|", "Text\0*.txt\0\0\0"s},
                    // Like strlen, the pattern ends at its first zero byte.
                    FilterCase{"embedded_zero", "Text|*.txt\0junk"s, "Text\0*.txt\0\0"s}),
    [](const testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

}  // namespace
