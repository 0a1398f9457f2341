/*
 * Builds the lines of a terminal recording as JSON text, each ending in a line feed. The header
 * and the events both pass their free text through AppendJsonString, so quotes and control codes
 * cannot break a line.
 */
#include "output/asciicast.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and be taken for control
    // codes below.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  out += '"';
}

std::string AsciicastHeader(int columns, int rows, std::string_view title) {
  std::string out = "{\"version\": 2, \"width\": " + std::to_string(columns) + ", \"height\": " + std::to_string(rows);
  if (!title.empty()) {
    out += ", \"title\": ";
    AppendJsonString(out, title);
  }
  out += "}\n";
  return out;
}

std::string AsciicastEvent(double seconds, std::string_view data) {
  char time[32];
  std::snprintf(time, sizeof time, "%.6f", std::max(0.0, seconds));
  std::string out = "[";
  out += time;
  out += ", \"o\", ";
  AppendJsonString(out, data);
  out += "]\n";
  return out;
}
