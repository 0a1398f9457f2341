/*
 * Appends the shared font option to a command's own list.
 */
#include "cli/picture_options.h"

std::vector<KnownOption> WithFontOption(std::vector<KnownOption> own) {
  if (kHasFontOption) own.push_back({"--font", true});
  return own;
}
