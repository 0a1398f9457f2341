// glyphwright-cli preview: the black-and-white picture as a binary PPM file:
// the window's 285 x 273 preview, or with a size the resized picture exactly
// as convert sees it.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "cli/cli_engine.h"
#include "cli/command_line.h"
#include "cli/convert_options.h"
#include "cli/output_file.h"
#include "cli/window_preview.h"
#include "engine/black_white.h"
#include "engine/picture_conversion.h"
#include "imaging/image_slots.h"
#include "imaging/picture_source.h"
#include "output/portable_pixmap.h"

namespace {

// Turns the command's arguments into one PPM file. Parsing, picture settings and the file count
// are checked first, and a failure there ends with the usage code, while later failures use the
// general one. The pixels then come by one of two ways, from the conversion or from the window
// preview, and meet in one HeldPicture, which is thresholded in place and written out.
constexpr const char* kName = "preview";

int Fail(const std::string& message, int code) {
  std::fprintf(stderr, "glyphwright-cli %s: %s\n", kName, message.c_str());
  return code;
}

int RunPreview(const std::vector<std::string>& args) {
  ParsedArguments parsed;
  PictureSettings settings;
  std::string error = ParseArguments(args, PreviewKnownOptions(), parsed);
  if (error.empty()) error = ReadPictureSettings(parsed, settings);
  // Counted only while no error is set, so that an earlier, more exact message is not replaced by
  // this one.
  if (error.empty() && parsed.positional.size() != 2) {
    error = "expected 2 file arguments, got " + std::to_string(parsed.positional.size());
  }
  if (!error.empty()) return Fail(error, kExitUsage);
  if (!StartCliEngine(kName)) return kExitFailure;
  const std::string& path = parsed.positional[0];
  PictureConversion conversion(settings);
  // The conversion is made before the picture is opened, because its Reduction() is an argument of
  // the opening.
  std::unique_ptr<PictureSource> picture = OpenPicture(path, conversion.Reduction());
  if (!picture) return Fail("cannot load the picture '" + path + "'", kExitFailure);
  HeldPicture shown;
  // One side above zero is enough: with columns 80 and rows 0 the picture still goes through the
  // conversion. Only when both are zero does the window preview's fixed size apply.
  if (settings.size.columns > 0 || settings.size.rows > 0) {
    std::optional<HeldPicture> held = conversion.Hold(*picture, error);
    if (!held) return Fail(error + ": '" + path + "'", kExitFailure);
    shown = std::move(*held);
  } else {
    std::optional<std::vector<ColorRef>> colors = WindowPreviewColors(*picture);
    if (!colors) return Fail("cannot make the preview of '" + path + "'", kExitFailure);
    shown = {kPreviewWidth, kPreviewHeight, std::move(*colors)};
  }
  // The rule is worked out as an argument, so it sees the picture's own colors before
  // ThresholdPixels changes them. Computed afterwards, an automatic threshold would see only the
  // black and white result.
  ThresholdPixels(shown.pixels, InkRuleFor(settings, shown.pixels));
  std::string ppm = PortablePixmapHeader(shown.width, shown.height);
  AppendPortablePixmapRows(shown.pixels.data(), shown.pixels.size(), ppm);
  // The whole file is built in memory before the output is touched, so a picture that fails to
  // load or convert never reaches WriteOutput.
  return WriteOutput(kName, parsed.positional[1], ppm) ? 0 : kExitFailure;
}

const CliCommandRegistration kPreview(
    {kName, "preview [options] PICTURE OUT.ppm",
     "Writes the picture in black (ink) and white (background) as a binary PPM file: without a\n"
     "size, the 285 x 273 preview of the application's window; with one, the resized picture\n"
     "exactly as convert sees it, one pixel for each of its pixels.\n"
     "\n"
     "options:\n"
     "  --threshold N|auto  ink where red + green + blue <= N, 0 to 733 (default 366);\n"
     "                      auto: Otsu's method on the picture's histogram\n"
     "  --invert            light ink on a dark background: each component c becomes 255 - c\n"
     "  --columns N         resize so that the text has N columns (1 to 32767)\n"
     "  --rows N            resize so that the text has N rows (1 to 32767)\n"
     "  --size CxR          the largest size that fits C columns and R rows, aspect kept\n"
     "  --help              this text\n",
     RunPreview});

}  // namespace
