// Terminal recordings: the header and each event a line of JSON.
#include <gtest/gtest.h>

#include "output/asciicast.h"

namespace {

TEST(Asciicast, HeaderAndEventsAsJsonLines) {
  EXPECT_EQ(AsciicastHeader(160, 55, "a \"b\".gif"),
            "{\"version\": 2, \"width\": 160, \"height\": 55, \"title\": \"a \\\"b\\\".gif\"}\n");
  EXPECT_EQ(AsciicastHeader(2, 1, ""), "{\"version\": 2, \"width\": 2, \"height\": 1}\n");
  // Escapes, control codes, quotes and backslashes escaped; UTF-8 as it is.
  EXPECT_EQ(AsciicastEvent(1.25, "\x1b[1;2H\"\\\x7f\r\n\xC3\xA9"),
            "[1.250000, \"o\", \"\\u001b[1;2H\\\"\\\\\\u007f\\r\\n\xC3\xA9\"]\n");
}

}  // namespace
