// glyphwright-cli convert: the bytes "Create ASCII" followed by "Save ASCII" would write.
#include <cstdio>

#include "cli/cli_command.h"
#include "cli/picture_arguments.h"
#include "engine/slot_conversion_win.h"
#include "imaging/image_slots.h"

namespace {

constexpr const char* kName = "convert";

int RunConvert(const std::vector<std::string>& args) {
  PictureArguments parsed;
  const std::string error = ParsePictureArguments(args, true, 1, parsed);
  if (!error.empty()) {
    std::fprintf(stderr, "glyphwright-cli %s: %s\n", kName, error.c_str());
    return 2;
  }
  if (!LoadSourcePicture(kName, parsed.positional[0])) return 1;
  const ConversionResult result = ConvertSlotToText(IMAGE_SOURCE, parsed.threshold);
  return WriteOutputBytes(kName, parsed.output, result.text) ? 0 : 1;
}

const CliCommandRegistration kConvert({kName,
                                       "convert [--threshold N] [--output FILE] PICTURE   the picture as text art "
                                       "(to standard output without --output)",
                                       RunConvert});

}  // namespace
