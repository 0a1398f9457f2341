#pragma once
// The converted text as a small standalone web page: the text in a <pre>,
// every character kept, laid out in cells as close to 8 x 13 as CSS allows.
#include <string>
#include <string_view>

// `utf8_text` is the text already in UTF-8 with LF line ends (the caller
// encodes it); the page shows exactly these characters, a NUL aside: HTML has
// no way to carry U+0000, so it comes out as U+FFFD. Black on white, white
// on black when `inverted`.
std::string HtmlPage(std::string_view utf8_text, std::string_view title, bool inverted);

// Markup characters, quotes, CR and NUL of `text` as references (the page's own rule).
void AppendHtmlEscaped(std::string& out, std::string_view text);

// The same page around `pre_markup`, the <pre>'s content already escaped.
std::string HtmlPageAround(std::string_view pre_markup, std::string_view title, bool inverted);

// The page's start up to its <body>: the title, the cell layout's style and
// the colors, then `more_style` (CSS rules).
std::string HtmlPageHead(std::string_view title, bool inverted, std::string_view more_style);
