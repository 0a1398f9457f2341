#pragma once
// Arguments and loading shared by the sub-commands that take a picture:
//   [--threshold N] [--output FILE] PICTURE [more positional arguments]
#include <string>
#include <vector>

inline constexpr int kDefaultThreshold = 366;  // the slider's start value
inline constexpr int kMaximumThreshold = 733;  // the slider's range is 0 to 733

struct PictureArguments {
  int threshold = kDefaultThreshold;
  std::string output;  // empty: standard output
  std::vector<std::string> positional;
};

// Parses `args`; `--output` is accepted only when `accepts_output`, and
// exactly `positional_count` positional arguments are required ("--" ends the
// options). Returns an error text, or "" when the arguments are good.
std::string ParsePictureArguments(const std::vector<std::string>& args, bool accepts_output, int positional_count,
                                  PictureArguments& parsed);

// Starts the layers and loads `path` into the source slot. On failure prints
// why on standard error, prefixed with `command`, and returns false.
bool LoadSourcePicture(const char* command, const std::string& path);

// Writes `bytes` to `path`, or to standard output (in binary mode) when the
// path is empty. Prints why on failure.
bool WriteOutputBytes(const char* command, const std::string& path, const std::string& bytes);
