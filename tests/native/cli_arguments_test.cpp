// The console program's command line: how options and file arguments are
// told apart, and what is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/command_line.h"

namespace {

// The flag says whether the option takes a value, which decides if the argument after it is
// consumed or counts as a file.
const KnownOption kKnownOptions[] = {{"--threshold", true}, {"--output", true}, {"--stats", false}};

// One command line and its expected outcome; positional and threshold are compared only when error
// is empty.
struct ArgumentsCase {
  const char* name;
  std::vector<std::string> args;
  std::string error;  // "" when the arguments are good
  std::vector<std::string> positional;
  std::string threshold;  // the value taken, when good
};

class ArgumentsTest : public testing::TestWithParam<ArgumentsCase> {};

TEST_P(ArgumentsTest, SplitsOptionsFromFilesOrSaysWhatIsWrong) {
  const ArgumentsCase& c = GetParam();
  ParsedArguments parsed;
  // An empty result means success, so this one comparison covers good and bad command lines.
  EXPECT_EQ(ParseArguments(c.args, kKnownOptions, parsed), c.error);
  if (!c.error.empty()) return;
  EXPECT_EQ(parsed.positional, c.positional);
  // The second argument is the fallback, so "none" shows that the option was not taken, as when it
  // follows "--" and counts as a file.
  EXPECT_EQ(parsed.Value("--threshold", "none"), c.threshold);
}

// The case names become test names, which allow only letters, digits and underscores and must be
// unique.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArgumentsTest,
    testing::Values(
        ArgumentsCase{"options_around_files", {"a.png", "--threshold", "10", "b.png"}, "", {"a.png", "b.png"}, "10"},
        ArgumentsCase{"equals_form", {"--threshold=733", "a.png"}, "", {"a.png"}, "733"},
        ArgumentsCase{"double_dash_ends_options", {"--", "--threshold", "-x"}, "", {"--threshold", "-x"}, "none"},
        ArgumentsCase{"dash_alone_is_a_file", {"-"}, "", {"-"}, "none"},
        ArgumentsCase{"flag", {"--stats", "a"}, "", {"a"}, "none"},
        ArgumentsCase{"unknown", {"--treshold", "5"}, "unknown option '--treshold'", {}, ""},
        ArgumentsCase{"unknown_short", {"-t"}, "unknown option '-t'", {}, ""},
        ArgumentsCase{"missing_value", {"a.png", "--threshold"}, "--threshold needs a value", {}, ""},
        ArgumentsCase{"empty_value", {"--output="}, "--output needs a value", {}, ""},
        ArgumentsCase{"repeated", {"--threshold", "1", "--threshold=2"}, "--threshold is given more than once", {}, ""},
        ArgumentsCase{"flag_with_value", {"--stats=yes"}, "--stats takes no value", {}, ""}),
    [](const testing::TestParamInfo<ArgumentsCase>& info) { return info.param.name; });

TEST(WholeNumberTest, TakesOnlyPlainNumbersInRange) {
  // Starts outside the accepted range, so the 0 expected below must have been written by the call.
  long long value = -1;
  EXPECT_TRUE(ParseWholeNumber("0", 0, 733, value));
  EXPECT_EQ(value, 0);
  EXPECT_TRUE(ParseWholeNumber("733", 0, 733, value));
  EXPECT_EQ(value, 733);
  // 734 is one past the upper bound, and the last string is too large for a long long, so it must
  // be refused rather than wrapped into range.
  for (const char* bad : {"", "734", "-1", "+5", " 5", "5 ", "5.0", "0x10", "1e3", "99999999999999999999999"}) {
    EXPECT_FALSE(ParseWholeNumber(bad, 0, 733, value)) << "'" << bad << "'";
  }
}

}  // namespace
