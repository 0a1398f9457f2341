/*
 * Checks how CommandLineParameter cuts a raw command line into tokens, one index per call. Index 0
 * is the first parameter after the program name, -1 the program name itself, and an index past the
 * last gives an empty string. A table covers spaces and quotes; a second test covers the program
 * name and blank lines.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"

namespace {

struct Case {
  const char* name;
  const char* line;
  std::vector<std::string> parameters;  // every parameter; the next index gives ""
};

TEST(CommandLineParameter, CutsLinesIntoParameters) {
  const Case cases[] = {
      {"no parameter", "glyphwright.exe", {}},
      {"program name only, quoted", "\"C:\\Program Files\\g.exe\"", {}},
      {"one", "g.exe pic.png", {"pic.png"}},
      {"two", "g.exe a.png b.jpg", {"a.png", "b.jpg"}},
      {"runs of spaces", "g.exe   a.png    b.jpg", {"a.png", "b.jpg"}},
      {"trailing space", "g.exe a.png ", {"a.png"}},
      {"quoted with spaces", "g.exe \"C:\\My Pictures\\a b.png\" x", {"C:\\My Pictures\\a b.png", "x"}},
      {"empty quoted parameter", "g.exe \"\" b.png", {"", "b.png"}},
      {"unclosed quote runs to the end", "g.exe \"a b", {"a b"}},
      {"token right after a closing quote", "g.exe \"a\"b c", {"a", "b", "c"}},
      {"quotes inside a token are ordinary", "g.exe a\"b\"c d", {"a\"b\"c", "d"}},
      {"tabs are ordinary characters", "g.exe a\tb c", {"a\tb", "c"}},
      {"quoted program name followed directly", "\"g.exe\"a.png", {"a.png"}},
  };
  for (const Case& c : cases) {
    for (size_t i = 0; i < c.parameters.size(); ++i)
      EXPECT_EQ(CommandLineParameter(c.line, static_cast<int>(i)), c.parameters[i]) << c.name << ", parameter " << i;
    // An empty result alone does not mark the end: in the row with an empty quoted parameter,
    // index 0 is empty while index 1 is still b.png.
    EXPECT_EQ(CommandLineParameter(c.line, static_cast<int>(c.parameters.size())), "") << c.name << ", past the end";
  }
}

TEST(CommandLineParameter, ProgramNameIsTokenMinusOne) {
  EXPECT_EQ(CommandLineParameter("\"C:\\a b\\g.exe\" x", -1), "C:\\a b\\g.exe");
  EXPECT_EQ(CommandLineParameter("", 0), "");
  EXPECT_EQ(CommandLineParameter("   ", 0), "");
}

}  // namespace
