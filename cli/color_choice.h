#pragma once
// What --color asks for, made into the colors written: `auto` colors only
// a terminal, by what the environment says it shows.
#include <functional>
#include <string>

#include "cli/convert_options.h"
#include "engine/cell_colors.h"

// An environment variable's value; empty when it is not set.
using EnvironmentLookup = std::function<std::string(const char* name)>;

// `auto`: none unless `to_terminal`, none when NO_COLOR is set to anything
// non-empty or TERM is "dumb"; truecolor when COLORTERM is "truecolor" or
// "24bit", 256 when TERM names 256 colors, otherwise 16.
ColorMode ResolveColorMode(ColorChoice choice, bool to_terminal, const EnvironmentLookup& environment);

// The process's own environment.
std::string EnvironmentValue(const char* name);
