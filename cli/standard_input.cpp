/*
 * Copies standard input to a new temporary file in pieces of 64 KB. The path is stored once the
 * file exists, so the destructor also removes what a failed copy left.
 */
#include "cli/standard_input.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "imaging/file_handle.h"

StandardInputFile::~StandardInputFile() {
  std::error_code error;
  if (!path_.empty()) std::filesystem::remove(path_, error);
}

std::string StandardInputFile::ReadAll() {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path folder = fs::temp_directory_path(error);
  if (error) return "no folder for temporary files";
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  const fs::path path = folder / ("glyphwright-stdin-" + std::to_string(stamp));
  // "x": never an existing file.
  FileHandle file(std::fopen(path.string().c_str(), "wbx"));
  if (!file) return "cannot make a temporary file in '" + folder.string() + "'";
  path_ = path.string();
  std::vector<char> buffer(1 << 16);
  std::size_t total = 0;
  for (;;) {
    const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), stdin);
    if (got > 0 && std::fwrite(buffer.data(), 1, got, file.get()) != got) return "cannot write a temporary file";
    total += got;
    // A short read means the end of input or an error; ferror below tells them apart.
    if (got < buffer.size()) break;
  }
  if (std::ferror(stdin)) return "cannot read standard input";
  // Closing writes out what is still buffered, so it can fail too; release() keeps the handle from
  // closing twice.
  if (std::fclose(file.release()) != 0) return "cannot write a temporary file";
  if (total == 0) return "standard input is empty";
  return "";
}
