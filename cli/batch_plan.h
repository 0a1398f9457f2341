#pragma once
// Where each picture's result goes, decided and checked before anything is
// written: no result is written twice and none replaces a picture.
#include <string>
#include <vector>

#include "cli/convert_options.h"

// What `-` (standard input) is called in messages and in result names.
inline constexpr const char* kStandardInputName = "stdin";

// The destination of each of options.pictures, in order: the --output file or
// "" (standard output) for a single picture, else
// <output_dir>/<the picture's name without extension>.<format's extension>.
// Returns "" or the message when two results would share a file, a result
// would replace one of the pictures, or the output folder is a file.
std::string PlanDestinations(const ConvertOptions& options, std::vector<std::string>& destinations);
