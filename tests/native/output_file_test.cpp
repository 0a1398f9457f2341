// Results are written whole or not at all.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "cli/output_file.h"
#include "tests/native/decoder_test_support.h"

namespace {

// Binary mode keeps CR LF and zero bytes as they are. A file that cannot be opened gives an empty
// string; on a pipe the call waits for a writer and reads until it closes.
std::string Contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Counts direct entries of every kind, pipes and folders included, without going into subfolders.
std::size_t FilesIn(const std::filesystem::path& folder) {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

class OutputFileTest : public testing::Test {
 protected:
  // The fixture is built anew for each test, so the entry counts see only what that test made.
  ScratchDirectory scratch_;
};

TEST_F(OutputFileTest, WritesTheBytesAndReplacesAnOlderFile) {
  const std::string path = scratch_.Write("art.txt", Bytes{'o', 'l', 'd'});
  // The length 11 is given because a string built from the bare literal would end at the zero
  // byte, after "new".
  ASSERT_TRUE(WriteOutput("convert", path, std::string("new\0bytes\r\n", 11)));
  EXPECT_EQ(Contents(path), std::string("new\0bytes\r\n", 11));
  EXPECT_EQ(FilesIn(scratch_.path()), 1u) << "no partial file left beside it";
}

// A pipe stays a pipe and gets the bytes: a file renamed onto it would
// replace it (as it would /dev/null, as root).
TEST_F(OutputFileTest, APipeIsWrittenAsItIs) {
  const std::filesystem::path fifo = scratch_.path() / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  // The reader has to run in its own thread: opening a pipe for writing normally blocks until
  // someone opens it for reading.
  std::thread reader([&] { received = Contents(fifo); });
  // The result is kept and checked after the join. A fatal assertion here would return with the
  // thread still joinable, which ends the program.
  const bool written = WriteOutput("convert", fifo.string(), "art\n");
  reader.join();
  EXPECT_TRUE(written);
  EXPECT_EQ(received, "art\n");
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  EXPECT_EQ(FilesIn(scratch_.path()), 1u);
}

TEST_F(OutputFileTest, AFailedProducerLeavesTheOldFileAndNoPartialOne) {
  const std::string path = scratch_.Write("art.ppm", Bytes{'o', 'l', 'd'});
  // The producer writes some bytes before it fails, so the old contents survive only if those
  // bytes never went to `path` itself.
  const StreamedOutput result = WriteOutputStream("pixels", path, [](std::FILE* out) {
    std::fputs("half a picture", out);
    return false;
  });
  EXPECT_EQ(result, StreamedOutput::kProducerFailed);
  EXPECT_EQ(Contents(path), "old");
  EXPECT_EQ(FilesIn(scratch_.path()), 1u);
}

TEST_F(OutputFileTest, PlacesThatCannotBeWrittenAreReported) {
  std::filesystem::create_directory(scratch_.path() / "folder");
  const std::string missing_folder = (scratch_.path() / "no-such-folder" / "art.txt").string();
  const std::string a_folder = (scratch_.path() / "folder").string();
  // One path lacks its parent folder, the other names an existing folder, which must still be a
  // folder afterwards.
  for (const std::string& path : {missing_folder, a_folder}) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(WriteOutput("convert", path, "text")) << path;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "glyphwright-cli convert: cannot write '" + path + "'\n");
  }
  EXPECT_TRUE(std::filesystem::is_directory(a_folder));
  if (geteuid() != 0) {  // root writes read-only files all the same
    const std::string read_only = scratch_.Write("read-only.txt", Bytes{'k', 'e', 'e', 'p'});
    // Renaming onto a read-only file needs write permission only on the folder, so the refusal has
    // to come from the file's own permissions.
    std::filesystem::permissions(read_only, std::filesystem::perms::owner_read);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(WriteOutput("convert", read_only, "text"));
    // Ends the capture and drops the text; only the refusal and the kept contents matter here.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Contents(read_only), "keep");
  }
}

}  // namespace
