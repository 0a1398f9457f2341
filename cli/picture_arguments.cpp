/*
 * Turns a sub-command's argument list into a PictureArguments, loads a picture into the source
 * slot and writes result bytes out. Parsing reports a problem by returning its text, while loading
 * and writing print theirs on standard error and return false. Both defaults meet here: an output
 * field left empty by the parser is what sends the bytes to standard output.
 */
#include "cli/picture_arguments.h"

#include <fcntl.h>
#include <io.h>

#include <charconv>
#include <cstdio>

#include "cli/cli_command.h"
#include "imaging/image_loader.h"
#include "imaging/image_slots.h"

namespace {

// from_chars takes no leading space or plus sign, and the test against the end refuses a trailing
// rest such as "12x". A number out of range, such as 734, is already stored in value when false
// comes back.
bool ParseThreshold(const std::string& text, int& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, error] = std::from_chars(text.data(), end, value);
  return error == std::errc{} && ptr == end && value >= 0 && value <= kMaximumThreshold;
}

}  // namespace

std::string ParsePictureArguments(const std::vector<std::string>& args, bool accepts_output, int positional_count,
                                  PictureArguments& parsed) {
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" counts as a positional argument, and so does everything after "--".
    const bool is_option = !options_ended && arg.size() > 1 && arg[0] == '-';
    if (!is_option) {
      parsed.positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
    } else if (arg == "--threshold") {
      if (i + 1 == args.size()) return "--threshold needs a value";
      // The increment consumes the value, so the loop does not look at it again as an argument,
      // even when it begins with a dash.
      if (!ParseThreshold(args[++i], parsed.threshold)) {
        return "--threshold must be a whole number from 0 to " + std::to_string(kMaximumThreshold) + ", not '" +
               args[i] + "'";
      }
    } else if (arg == "--output" && accepts_output) {
      if (i + 1 == args.size()) return "--output needs a file name";
      parsed.output = args[++i];
      // An empty name would otherwise pass for standard output.
      if (parsed.output.empty()) return "--output needs a file name";
    } else {
      return "unknown option '" + arg + "'";
    }
  }
  if (static_cast<int>(parsed.positional.size()) != positional_count) {
    return "expected " + std::to_string(positional_count) + " file argument" + (positional_count == 1 ? "" : "s") +
           ", got " + std::to_string(parsed.positional.size());
  }
  return "";
}

bool LoadSourcePicture(const char* command, const std::string& path) {
  StartCliLayers();
  if (LoadImageFile(IMAGE_SOURCE, path.c_str())) return true;
  std::fprintf(stderr, "glyphwright-cli %s: cannot load the picture '%s'\n", command, path.c_str());
  return false;
}

bool WriteOutputBytes(const char* command, const std::string& path, const std::string& bytes) {
  if (path.empty()) {
    // Text mode would turn every line feed into CR LF.
    _setmode(_fileno(stdout), _O_BINARY);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
    if (written && std::fflush(stdout) == 0) return true;
    std::fprintf(stderr, "glyphwright-cli %s: cannot write to standard output\n", command);
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Buffered bytes may reach the disk only at the close, so a full disk can show up here first.
  if (file && std::fclose(file) != 0) written = false;
  if (!written) std::fprintf(stderr, "glyphwright-cli %s: cannot write '%s'\n", command, path.c_str());
  return written;
}
