#include "app/command_line.h"

std::string CommandLineParameter(std::string_view line, int index) {
  size_t pos = 0;
  // Token -1 is the program's own name.
  for (int number = -1;; ++number) {
    while (pos < line.size() && line[pos] == ' ') ++pos;
    if (pos >= line.size()) return {};
    size_t begin = pos;
    size_t end;
    if (line[pos] == '"') {
      begin = pos + 1;
      end = line.find('"', begin);
      if (end == std::string_view::npos) end = line.size();
      // The closing quote is passed over; the next token may follow it directly.
      pos = end < line.size() ? end + 1 : end;
    } else {
      end = line.find(' ', pos);
      if (end == std::string_view::npos) end = line.size();
      pos = end;
    }
    if (number == index) return std::string(line.substr(begin, end - begin));
  }
}
