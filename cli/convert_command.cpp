// glyphwright-cli convert: the bytes "Create ASCII" followed by "Save ASCII" would write.
#include <cstdio>
#include <memory>

#include "cli/cli_command.h"
#include "cli/cli_engine.h"
#include "cli/command_line.h"
#include "cli/output_file.h"
#include "cli/picture_options.h"
#include "cli/picture_source.h"
#include "cli/process_stats.h"
#include "engine/text_conversion.h"

namespace {

constexpr const char* kName = "convert";

int RunConvert(const std::vector<std::string>& args) {
  ParsedArguments parsed;
  const std::vector<OptionSpec> specs =
      WithFontOption({{"--threshold", true}, {"--output", true}, {"--stats", false}});
  std::string error = ParseArguments(args, specs, parsed);
  int threshold = kDefaultThreshold;
  if (error.empty()) ReadThreshold(parsed, threshold, error);
  if (error.empty() && parsed.positional.size() != 1) {
    error = "expected 1 file argument, got " + std::to_string(parsed.positional.size());
  }
  if (!error.empty()) {
    std::fprintf(stderr, "glyphwright-cli %s: %s\n", kName, error.c_str());
    return kExitUsage;
  }
  PhaseStats stats(parsed.Has("--stats"));
  if (!StartCliEngine(kName, parsed.Value("--font"))) return kExitFailure;
  stats.EndPhase("start-up");
  const std::string& path = parsed.positional[0];
  std::unique_ptr<PictureSource> picture = OpenPicture(path);
  const GlyphMatcher matcher(TheGlyphMaskTable());
  std::unique_ptr<StreamingTextConversion> conversion;
  if (picture) conversion = std::make_unique<StreamingTextConversion>(picture->width(), picture->height(), threshold, matcher);
  if (!picture || !picture->ReadRows([&](int first_row, int rows, const ColorRef* pixels) {
        conversion->TakeRows(first_row, rows, pixels);
      })) {
    std::fprintf(stderr, "glyphwright-cli %s: cannot load the picture '%s'\n", kName, path.c_str());
    return kExitFailure;
  }
  stats.EndPhase("loading");
  const ConversionResult result = conversion->Finish();
  stats.EndPhase("conversion");
  const bool written = WriteOutput(kName, parsed.Value("--output"), result.text);
  stats.EndPhase("writing");
  stats.Print();
  return written ? 0 : kExitFailure;
}

const CliCommandRegistration kConvert(
    {kName, "convert [options] PICTURE",
     "Converts the picture into text art, as \"Create ASCII\" and \"Save ASCII\" of the application do:\n"
     "one character for each 8 x 13 cell, each row ending in CR LF.\n"
     "\n"
     "options:\n"
     "  --threshold N    ink where red + green + blue <= N, 0 to 733 (default 366)\n"
     "  --output FILE    write the text to FILE (default: standard output)\n"
     "  --stats          CPU time and peak memory of each phase on standard error\n"
     "  --font FACE      (native build) the glyph face: a fontconfig name or a font file\n"
     "  --help           this text\n",
     RunConvert});

}  // namespace
