// glyphwright-cli convert: the bytes "Create ASCII" followed by "Save ASCII" would write.
#include <algorithm>
#include <cstdio>

#include "cli/cli_command.h"
#include "cli/picture_arguments.h"
#include "cli/process_stats.h"
#include "engine/slot_conversion_win.h"
#include "imaging/image_slots.h"

namespace {

constexpr const char* kName = "convert";

int RunConvert(const std::vector<std::string>& all_args) {
  // --stats is this command's own; the rest are the usual picture arguments.
  std::vector<std::string> args;
  bool with_stats = false;
  for (const std::string& arg : all_args) {
    if (arg == "--stats" && args.end() == std::find(args.begin(), args.end(), "--")) {
      with_stats = true;
    } else {
      args.push_back(arg);
    }
  }
  PictureArguments parsed;
  const std::string error = ParsePictureArguments(args, true, 1, parsed);
  if (!error.empty()) {
    std::fprintf(stderr, "glyphwright-cli %s: %s\n", kName, error.c_str());
    return 2;
  }
  PhaseStats stats(with_stats);
  StartCliLayers();
  stats.EndPhase("start-up");
  if (!LoadSourcePicture(kName, parsed.positional[0])) return 1;
  stats.EndPhase("loading");
  const ConversionResult result = ConvertSlotToText(IMAGE_SOURCE, parsed.threshold);
  stats.EndPhase("conversion");
  const bool written = WriteOutputBytes(kName, parsed.output, result.text);
  stats.EndPhase("writing");
  stats.Print();
  return written ? 0 : 1;
}

const CliCommandRegistration kConvert({kName,
                                       "convert [--threshold N] [--output FILE] [--stats] PICTURE   the picture as text "
                                       "art (to standard output without --output); --stats: CPU time and peak "
                                       "memory of each phase on standard error",
                                       RunConvert});

}  // namespace
