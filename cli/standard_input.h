#pragma once
// A picture given as `-`: standard input, kept in a temporary file while it
// is converted, since pictures are recognised by content and some loaders
// need a file.
#include <string>

class StandardInputFile {
 public:
  StandardInputFile() = default;
  StandardInputFile(const StandardInputFile&) = delete;
  StandardInputFile& operator=(const StandardInputFile&) = delete;
  ~StandardInputFile();

  // Reads all of standard input into a new temporary file. Returns "" or why
  // not (nothing came, or the file could not be written).
  std::string ReadAll();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};
