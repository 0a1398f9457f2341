// Libraries opened when first needed: a library or function that is not
// there gives one line for the user that names it, and leaves nothing bound.
#include "imaging/shared_library_linux.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// zlib comes with libpng, so every machine that runs the program has it.
constexpr const char* kPresent = "libz.so.1";

TEST(SharedLibraryTest, ALibraryThatCannotBeLoadedGivesALineThatNamesIt) {
  std::string error;
  const SharedLibrary missing = OpenSharedLibrary("libglyphwright-absent.so.1", error);
  EXPECT_FALSE(missing);
  // Searching backwards from position 0 can only match at the very start, so this is a prefix
  // check. What follows the opening parenthesis is left unchecked.
  EXPECT_EQ(error.rfind("cannot load libglyphwright-absent.so.1 (", 0), 0u) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos);
}

TEST(SharedLibraryTest, BindingNamesTheFirstMissingFunction) {
  std::string error;
  const SharedLibrary library = OpenSharedLibrary(kPresent, error);
  ASSERT_TRUE(library) << error;

  const char* (*version)() = nullptr;
  // A successful bind fills the typed pointer and must leave the error text as it was, which is
  // empty here.
  library.Bind("zlibVersion", version, error);
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(error, "");
  EXPECT_NE(std::string(version()), "");

  void (*first)() = nullptr;
  void (*second)() = nullptr;
  // Both calls share one error string. The second failure must not overwrite the first, so the
  // final message still names glyphwright_absent_one, and both pointers stay null.
  library.Bind("glyphwright_absent_one", first, error);
  library.Bind("glyphwright_absent_two", second, error);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(error, "libz.so.1 has no function glyphwright_absent_one");
}

struct ZlibFunctions {
  const char* (*zlibVersion)() = nullptr;
  void (*absent)() = nullptr;
};

TEST(SharedLibraryTest, ABoundLibraryMissingAFunctionIsUnusable) {
  const auto whole = OpenBoundLibrary<ZlibFunctions>(kPresent, [](BoundLibrary<ZlibFunctions>& bound) {
    bound.library.Bind("zlibVersion", bound.functions.zlibVersion, bound.error);
  });
  std::string reason;
  ASSERT_NE(whole.Get(reason), nullptr) << reason;
  EXPECT_EQ(reason, "");

  const auto partial = OpenBoundLibrary<ZlibFunctions>(kPresent, [](BoundLibrary<ZlibFunctions>& bound) {
    bound.library.Bind("zlibVersion", bound.functions.zlibVersion, bound.error);
    bound.library.Bind("glyphwright_absent", bound.functions.absent, bound.error);
  });
  // One missing function spoils the whole binding: Get returns null although zlibVersion was
  // found, so a caller is not handed a table with a null entry in it.
  EXPECT_EQ(partial.Get(reason), nullptr);
  EXPECT_EQ(reason, "libz.so.1 has no function glyphwright_absent");

  // Without a loaded library the binding step must not run at all, so its body fails the test if
  // it is called. Get then passes on the load error.
  const auto unloadable = OpenBoundLibrary<ZlibFunctions>(
      "libglyphwright-absent.so.1",
      [](BoundLibrary<ZlibFunctions>&) { ADD_FAILURE() << "nothing to bind in a library that is not there"; });
  EXPECT_EQ(unloadable.Get(reason), nullptr);
  EXPECT_EQ(reason.rfind("cannot load libglyphwright-absent.so.1", 0), 0u) << reason;
}

}  // namespace
