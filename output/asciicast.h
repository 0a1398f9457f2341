#pragma once
// Terminal recordings in asciicast v2, the format the common terminal
// recording players read: a header line (a JSON object: version 2, the
// terminal's width and height in cells), then one line for each piece of
// output, [seconds, "o", "bytes"].
#include <string>
#include <string_view>

// The header line, LF included.
std::string AsciicastHeader(int columns, int rows, std::string_view title);

// One output event's line, LF included: `data` (UTF-8) as a JSON string,
// escapes and control codes as \u00XX, the time with microseconds.
std::string AsciicastEvent(double seconds, std::string_view data);

// `text` as a JSON string, quotes included.
void AppendJsonString(std::string& out, std::string_view text);
