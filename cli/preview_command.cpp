// glyphwright-cli preview: the black-and-white preview as a binary PPM file.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "cli/cli_engine.h"
#include "cli/command_line.h"
#include "cli/output_file.h"
#include "cli/picture_options.h"
#include "cli/picture_source.h"
#include "cli/window_preview.h"
#include "engine/portable_pixmap.h"
#include "imaging/image_slots.h"

namespace {

constexpr const char* kName = "preview";

int RunPreview(const std::vector<std::string>& args) {
  ParsedArguments parsed;
  const OptionSpec specs[] = {{"--threshold", true}};
  std::string error = ParseArguments(args, specs, parsed);
  int threshold = kDefaultThreshold;
  if (error.empty()) ReadThreshold(parsed, threshold, error);
  if (error.empty() && parsed.positional.size() != 2) {
    error = "expected 2 file arguments, got " + std::to_string(parsed.positional.size());
  }
  if (!error.empty()) {
    std::fprintf(stderr, "glyphwright-cli %s: %s\n", kName, error.c_str());
    return kExitUsage;
  }
  if (!StartCliEngine(kName)) return kExitFailure;
  const std::string& path = parsed.positional[0];
  std::unique_ptr<PictureSource> picture = OpenPicture(path);
  if (!picture) {
    std::fprintf(stderr, "glyphwright-cli %s: cannot load the picture '%s'\n", kName, path.c_str());
    return kExitFailure;
  }
  const std::optional<std::vector<ColorRef>> pixels = WindowPreview(*picture, threshold);
  if (!pixels) {
    std::fprintf(stderr, "glyphwright-cli %s: cannot make the preview of '%s'\n", kName, path.c_str());
    return kExitFailure;
  }
  std::string ppm = PortablePixmapHeader(PREVIEW_WIDTH, PREVIEW_HEIGHT);
  AppendPortablePixmapRows(pixels->data(), pixels->size(), ppm);
  return WriteOutput(kName, parsed.positional[1], ppm) ? 0 : kExitFailure;
}

const CliCommandRegistration kPreview(
    {kName, "preview [options] PICTURE OUT.ppm",
     "Writes the black-and-white preview of the application's window (285 x 273 pixels,\n"
     "ink black, background white) as a binary PPM file.\n"
     "\n"
     "options:\n"
     "  --threshold N    ink where red + green + blue <= N, 0 to 733 (default 366)\n"
     "  --help           this text\n",
     RunPreview});

}  // namespace
