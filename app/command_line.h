#pragma once
// Cutting a command line into parameters: spaces separate, double quotes group,
// no escape character, tabs are ordinary characters.
#include <string>
#include <string_view>

// Parameter `index` of the line (0 is the first one after the program's name),
// or the empty string when the line has no such parameter.
std::string CommandLineParameter(std::string_view line, int index);
