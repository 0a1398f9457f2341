#pragma once
#include <string>
#include <string_view>

// A directory as a prefix for file names: ends in exactly the backslash it had,
// or one added (an unknown directory, the empty string, becomes "\").
std::string WithTrailingBackslash(std::string_view directory);
