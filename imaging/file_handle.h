#pragma once
// A C stream that closes itself. Where the result of fclose matters (a file
// being written), release() the handle and close it by hand.
#include <cstdio>
#include <memory>

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;
