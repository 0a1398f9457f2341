#include <gtest/gtest.h>

#include "app/directory_path.h"

TEST(WithTrailingBackslash, AddsOneBackslashOnlyWhereMissing) {
  struct Case { const char* directory; const char* expected; } cases[] = {
      {"C:\\work", "C:\\work\\"},
      {"C:\\", "C:\\"},  // a drive root already ends in one: no doubled backslash
      {"\\\\server\\share", "\\\\server\\share\\"},
      {"", "\\"},        // the directory could not be read
      {"C:\\a b\\c", "C:\\a b\\c\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(WithTrailingBackslash(c.directory), c.expected) << c.directory;
}
