#include "output/html_page.h"

// Markup characters and both quotes become references. A CR becomes one too:
// HTML turns a raw CR (and CR LF) into LF before parsing, but keeps &#13;.
// NUL is dropped by HTML in every spelling but &#0;, which reads as U+FFFD.
// Everything else, controls and C1 characters included, passes through raw:
// a reference to U+0080..U+009F would be read as a Windows-1252 character.
void AppendHtmlEscaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      case '\r': out += "&#13;"; break;
      case '\0': out += "&#65533;"; break;
      default: out += c; break;
    }
  }
}

namespace {

// The cell is 8 x 13. The font size is the cell height, so a line of text is
// exactly one row of cells; a monospace face is about 0.6 em wide, 7.8 px at
// 13 px, and the letter spacing adds what its advance (1ch) lacks of 8 px.
// Tabs are one cell wide, no ligature or kerning moves a character, and the
// <pre> never wraps, so each column stays at x = 8 * column.
constexpr std::string_view kStyle =
    "html, body { margin: 0; padding: 0; }\n"
    "body { padding: 8px; }\n"
    "pre { margin: 0; padding: 0; white-space: pre; font-family: monospace;\n"
    "      font-size: 13px; line-height: 13px; letter-spacing: calc(8px - 1ch); tab-size: 1;\n"
    "      font-kerning: none; font-variant-ligatures: none; }\n";

}  // namespace

std::string HtmlPage(std::string_view utf8_text, std::string_view title, bool inverted) {
  std::string markup;
  markup.reserve(utf8_text.size() + utf8_text.size() / 8);
  AppendHtmlEscaped(markup, utf8_text);
  return HtmlPageAround(markup, title, inverted);
}

std::string HtmlPageHead(std::string_view title, bool inverted, std::string_view more_style) {
  std::string page = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>";
  AppendHtmlEscaped(page, title);
  page += "</title>\n<style>\n";
  page += kStyle;
  page += inverted ? "html, body { color: #fff; background: #000; }\n"
                   : "html, body { color: #000; background: #fff; }\n";
  page += more_style;
  page += "</style>\n</head>\n";
  return page;
}

std::string HtmlPageAround(std::string_view pre_markup, std::string_view title, bool inverted) {
  std::string page = HtmlPageHead(title, inverted, "");
  page.reserve(pre_markup.size() + 1024);
  // HTML drops one newline right after <pre>: this one, so a newline that
  // starts the text stays.
  page += "<body><pre>\n";
  page += pre_markup;
  page += "</pre></body>\n</html>\n";
  return page;
}
