// Writing the text file: exact bytes, replacing, the error message, and the start-directory path.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/file_slots.h"
#include "app/output_commands.h"
#include "message_box_catcher.h"

namespace {

// Binary mode keeps CR LF pairs as they are. A file that cannot be opened gives an empty string,
// which the comparisons with non-empty text then report.
std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class OutputCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitFileLayer();
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    // GetTempPathA returns a path that ends in a backslash, so the folder name is appended
    // directly.
    dir_ = std::string(temp) + "gw_output_test";
    CreateDirectoryA(dir_.c_str(), nullptr);
    // Without an extension, so a writer that added one would leave this path unwritten.
    path_ = dir_ + "\\art";
  }
  void TearDown() override {
    // Resets the attributes that a test may have set. The file must go first, since
    // RemoveDirectoryA removes only empty folders.
    SetFileAttributesA(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(path_.c_str());
    RemoveDirectoryA(dir_.c_str());
  }
  std::string dir_;
  std::string path_;
};

TEST_F(OutputCommandsTest, WritesExactlyTheTextAndReplacesAnExistingFile) {
  // The characters after the hex escapes matter: without the space, "ab" would be read as more hex
  // digits.
  const std::string text = "\x01\xFF ab\r\n\x80z\r\n";
  // The temporary stream closes at the end of the statement, so the file is complete and free
  // before the write.
  std::ofstream(path_, std::ios::binary) << "an older and much longer content that must go away";
  MessageBoxCatcher boxes;
  EXPECT_TRUE(WriteTextFile(text, path_));
  EXPECT_EQ(ReadFileBytes(path_), text) << "no byte-order mark, no terminating zero, no extension added";
  EXPECT_TRUE(boxes.boxes().empty());
}

// Windows denies CREATE_ALWAYS on a hidden file unless the hidden attribute is passed along, so a
// plain overwrite would fail here.
TEST_F(OutputCommandsTest, ReplacesAHiddenFileAndKeepsItsAttribute) {
  std::ofstream(path_, std::ios::binary) << "old";
  ASSERT_TRUE(SetFileAttributesA(path_.c_str(), FILE_ATTRIBUTE_HIDDEN));
  MessageBoxCatcher boxes;
  EXPECT_TRUE(WriteTextFile("new\r\n", path_));
  EXPECT_EQ(ReadFileBytes(path_), "new\r\n");
  EXPECT_TRUE(GetFileAttributesA(path_.c_str()) & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(OutputCommandsTest, UncreatableFileShowsTheMessageWithThePath) {
  const std::string missing = dir_ + "\\no such folder\\art.txt";
  MessageBoxCatcher boxes;
  EXPECT_FALSE(WriteTextFile("x\r\n", missing));
  ASSERT_EQ(boxes.boxes().size(), 1u);
  const CaughtMessageBox& box = boxes.boxes()[0];
  EXPECT_EQ(box.caption, "Error");
  EXPECT_EQ(box.text, "It wasn't possible to create a Cout-File.\n" + missing);
  EXPECT_EQ(box.buttons.size(), 1u);
  EXPECT_FALSE(box.has_icon);
  EXPECT_EQ(GetFileAttributesA(missing.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(OutputCommandsTest, FileHeldOpenWithoutSharingCannotBeWritten) {
  std::ofstream(path_, std::ios::binary) << "kept";
  HANDLE holder = CreateFileA(path_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  MessageBoxCatcher boxes;
  EXPECT_FALSE(WriteTextFile("new\r\n", path_));
  // Released before the file is read back, since the holder's share mode of 0 would keep the
  // reader out as well.
  CloseHandle(holder);
  EXPECT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(ReadFileBytes(path_), "kept");
}

TEST_F(OutputCommandsTest, NoFileStaysOpenBetweenWrites) {
  ASSERT_TRUE(WriteTextFile("one\r\n", path_));
  // Another program may open it exclusively right after the write.
  HANDLE exclusive = CreateFileA(path_.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(exclusive, INVALID_HANDLE_VALUE);
  CloseHandle(exclusive);
}

TEST(CurrentDirectoryWithSlash, EndsInOneBackslash) {
  char saved[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, saved);
  // A drive root already ends in a backslash and must not get a second one; other folders come
  // without it.
  struct Case { const char* directory; const char* expected; } cases[] = {{"C:\\", "C:\\"}, {"C:\\windows", "C:\\windows\\"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(SetCurrentDirectoryA(c.directory));
    EXPECT_EQ(GetCurrentDirectoryWithSlash(), c.expected);
  }
  // The current directory belongs to the whole process, so it is put back for later tests.
  SetCurrentDirectoryA(saved);
}

}  // namespace
