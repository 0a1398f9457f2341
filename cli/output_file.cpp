#include "cli/output_file.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>

#include "cli/console.h"
#include "imaging/file_handle.h"

namespace {

// A name in the target's folder that no other write of this run uses.
std::filesystem::path PartialName(const std::filesystem::path& target) {
  static std::atomic<unsigned> counter{0};
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  // Appended step by step: "." + a temporary string trips a false -Wrestrict in GCC 12.
  std::string name = ".";
  name += target.filename().string();
  name += ".part" + std::to_string(stamp % 1000000007) + "-" + std::to_string(counter++);
  return target.parent_path() / name;
}

enum class FileResult { kWritten, kProducerFailed, kFileFailed };

FileResult WriteFileWhole(const std::string& path, const std::function<bool(std::FILE*)>& produce) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  std::error_code error;
  const fs::file_status status = fs::status(target, error);
  if (fs::is_directory(status)) return FileResult::kFileFailed;
  // A device or a pipe (--output /dev/null, a FIFO) is written as it is:
  // nothing partial can stay in it, and renaming onto it would replace it.
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    FileHandle device(std::fopen(path.c_str(), "wb"));
    if (!device) return FileResult::kFileFailed;
    const bool produced = produce(device.get());
    const bool written = std::ferror(device.get()) == 0 && std::fclose(device.release()) == 0;
    return !produced ? FileResult::kProducerFailed : written ? FileResult::kWritten : FileResult::kFileFailed;
  }
  // A file that exists but cannot be written keeps its bytes, whoever could
  // replace it in its folder.
  if (fs::exists(target, error)) {
    FileHandle existing(std::fopen(path.c_str(), "r+b"));
    if (!existing) return FileResult::kFileFailed;
  }
  const fs::path partial = PartialName(target);
  FileHandle file(std::fopen(partial.string().c_str(), "wb"));
  if (!file) return FileResult::kFileFailed;
  const bool produced = produce(file.get());
  const bool written = std::ferror(file.get()) == 0 && std::fclose(file.release()) == 0;
  if (produced && written) fs::rename(partial, target, error);
  if (!produced || !written || error) {
    fs::remove(partial, error);
    return produced ? FileResult::kFileFailed : FileResult::kProducerFailed;
  }
  return FileResult::kWritten;
}

bool WriteAll(std::FILE* out, std::string_view bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
}

}  // namespace

bool WriteOutput(const char* command, const std::string& path, std::string_view bytes) {
  if (path.empty()) {
    if (WriteStandardOutput(bytes)) return true;
    std::fprintf(stderr, "glyphwright-cli %s: cannot write to standard output\n", command);
    return false;
  }
  if (WriteFileWhole(path, [&](std::FILE* out) { return WriteAll(out, bytes); }) == FileResult::kWritten) return true;
  std::fprintf(stderr, "glyphwright-cli %s: cannot write '%s'\n", command, path.c_str());
  return false;
}

StreamedOutput WriteOutputStream(const char* command, const std::string& path,
                                 const std::function<bool(std::FILE* out)>& produce) {
  if (path.empty()) {
    if (!produce(stdout)) return StreamedOutput::kProducerFailed;
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return StreamedOutput::kWritten;
    std::fprintf(stderr, "glyphwright-cli %s: cannot write to standard output\n", command);
    return StreamedOutput::kFileFailed;
  }
  switch (WriteFileWhole(path, produce)) {
    case FileResult::kWritten:
      return StreamedOutput::kWritten;
    case FileResult::kProducerFailed:
      return StreamedOutput::kProducerFailed;
    case FileResult::kFileFailed:
      break;
  }
  std::fprintf(stderr, "glyphwright-cli %s: cannot write '%s'\n", command, path.c_str());
  return StreamedOutput::kFileFailed;
}
