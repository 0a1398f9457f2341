#pragma once
// The ink of a row of blue, green, red bytes (a decoder's own layout), eight
// pixels at a time, without turning the row into colors first.
#include <cstdint>

// bits[g], bit x: pixel 8g + x of `row` is ink, its components summing to
// less than `limit` (the threshold + 1, 0..766). `row` holds at least 24 *
// groups bytes.
void InkBitsOfBgrRow(const std::uint8_t* row, int groups, int limit, std::uint8_t* bits);
