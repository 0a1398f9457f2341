#include "cli/picture_options.h"

std::vector<OptionSpec> WithFontOption(std::vector<OptionSpec> own) {
  if (kHasFontOption) own.push_back({"--font", true});
  return own;
}

bool ReadThreshold(const ParsedArguments& parsed, int& threshold, std::string& error) {
  threshold = kDefaultThreshold;
  if (!parsed.Has("--threshold")) return true;
  long long value = 0;
  if (!ParseWholeNumber(parsed.Value("--threshold"), 0, kMaximumThreshold, value)) {
    error = "--threshold must be a whole number from 0 to " + std::to_string(kMaximumThreshold) + ", not '" +
            parsed.Value("--threshold") + "'";
    return false;
  }
  threshold = static_cast<int>(value);
  return true;
}
