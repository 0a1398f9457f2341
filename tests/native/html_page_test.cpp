/*
 * Checks HtmlPage by reading its pages back: RawElement cuts an element's content out of the page,
 * Unescape turns that content into text, and PreText adds the rule for the newline after the start
 * tag. Text and title must come back as they went in, except that NUL turns into U+FFFD. The
 * remaining tests look for fixed strings in the page.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/code_page_1252.h"
#include "output/html_page.h"
#include "output/text_encoding.h"

namespace {

// Every code 1..255 as the console program hands it over: 16 cells a row,
// each row ending in LF.
std::string EveryCodeText() {
  std::string text;
  for (int code = 1; code < 256; ++code) {
    AppendUtf8(text, CodePage1252ToUnicode(static_cast<unsigned char>(code)));
    // Counting starts at 1, so the first row has 15 codes and the later ones 16.
    if (code % 16 == 15) text += '\n';
  }
  // Code 255 has already ended its row, so this adds an empty last line, which has to survive as
  // well.
  return text + '\n';
}

// Text as an HTML parser reads it, written from the HTML rules rather than
// from the page's code: CR LF and CR become LF first; a reference is named
// or numeric; a number 0 reads as U+FFFD and 0x80..0x9F as Windows-1252; a
// raw NUL is dropped.
std::string Unescape(std::string raw) {
  // Line endings get a pass of their own before references are read: a CR written as &#13;
  // survives, while a raw one turns into LF.
  std::string in;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r') {
      in += '\n';
      if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
    } else if (raw[i] != '\0') {
      in += raw[i];
    }
  }
  std::string out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '&') {
      out += in[i];
      continue;
    }
    const std::size_t end = in.find(';', i);
    EXPECT_NE(end, std::string::npos) << "unterminated reference at " << i;
    // EXPECT_NE does not leave the function, and the ASSERT forms cannot be used where a value is
    // returned, so the return is explicit.
    if (end == std::string::npos) return out;
    const std::string name = in.substr(i + 1, end - i - 1);
    // Now at the ';', which the loop's own increment steps over.
    i = end;
    if (name == "amp") out += '&';
    else if (name == "lt") out += '<';
    else if (name == "gt") out += '>';
    else if (name == "quot") out += '"';
    else if (name == "apos") out += '\'';
    else if (name.size() > 1 && name[0] == '#') {
      const bool hex = name[1] == 'x' || name[1] == 'X';
      char32_t c = static_cast<char32_t>(std::stoul(name.substr(hex ? 2 : 1), nullptr, hex ? 16 : 10));
      if (c == 0) c = 0xFFFD;
      // &#128; reads as the euro sign, so U+0080 comes back unchanged only if the page writes it
      // raw.
      if (c >= 0x80 && c < 0xA0) c = CodePage1252ToUnicode(static_cast<unsigned char>(c));
      AppendUtf8(out, c);
    } else {
      ADD_FAILURE() << "unknown reference &" << name << ";";
    }
  }
  return out;
}

// The raw content between <tag> and </tag>; a '<' inside would open markup.
std::string RawElement(const std::string& page, const std::string& tag) {
  const std::string open = "<" + tag + ">";
  const std::size_t start = page.find(open);
  EXPECT_NE(start, std::string::npos) << "no " << open;
  if (start == std::string::npos) return {};
  const std::size_t end = page.find("</" + tag + ">", start);
  EXPECT_NE(end, std::string::npos) << "no </" << tag << ">";
  if (end == std::string::npos) return {};
  const std::string raw = page.substr(start + open.size(), end - start - open.size());
  EXPECT_EQ(raw.find('<'), std::string::npos) << "markup inside <" << tag << ">";
  return raw;
}

// The text of the <pre> as a browser gets it: one newline right after the
// start tag is dropped.
std::string PreText(const std::string& page) {
  std::string text = Unescape(RawElement(page, "pre"));
  // For the text "\n" to come back, the page has to put a newline of its own before it. Unescaping
  // comes first, so a leading newline written as a reference is dropped here too.
  if (!text.empty() && text.front() == '\n') text.erase(0, 1);
  return text;
}

TEST(HtmlPage, PreGivesBackExactlyTheText) {
  std::string replacement;
  AppendUtf8(replacement, 0xFFFD);
  const struct {
    const char* label;
    std::string text;
  } cases[] = {
      {"every code", EveryCodeText()},
      {"markup and quotes", "<pre></pre> & &amp; &lt; \"x\" 'y' <!-- a --> ]]>\n"},
      {"references spelled out", "&#13; &#x41; &quot\n"},
      {"empty lines and a newline first", "\n\nab\n\n\ncd\n\n"},
      {"no trailing newline", "abc\ndef"},
      {"empty", ""},
      {"a lone newline", "\n"},
      {"CR kept apart from LF", "a\r\nb\rc\r"},
      {"replacement character", replacement + "x" + replacement + "\n"},
      {"controls and C1", std::string("\x01\t\x1F\x7F", 4) + "\xC2\x80\xC2\x9F\n"},
  };
  for (const auto& c : cases) {
    const std::string page = HtmlPage(c.text, "t", false);
    EXPECT_EQ(PreText(page), c.text) << c.label;
  }
}

TEST(HtmlPage, NulComesOutAsReplacementCharacter) {
  // The length is given because the string would otherwise end at the NUL.
  const std::string page = HtmlPage(std::string("a\0b", 3), "t", false);
  // The literal is in two parts because the b would otherwise be read as another hex digit of
  // \xBD.
  EXPECT_EQ(PreText(page), "a\xEF\xBF\xBD" "b");
}

TEST(HtmlPage, TitleIsEscaped) {
  const std::string title = "</title><script>x</script> a&b \"q\" 'r'.png";
  const std::string page = HtmlPage("x\n", title, false);
  EXPECT_EQ(Unescape(RawElement(page, "title")), title);
  EXPECT_EQ(page.find("<script>"), std::string::npos);
}

TEST(HtmlPage, StandaloneUtf8Page) {
  const std::string page = HtmlPage("x\n", "t", false);
  // Searching backwards from position 0 can match only at the very start, so this says the page
  // begins with the doctype.
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_NE(page.find("line-height: 13px"), std::string::npos);
  EXPECT_NE(page.find("font-size: 13px"), std::string::npos);
  EXPECT_NE(page.find("monospace"), std::string::npos);
}

TEST(HtmlPage, InvertedSwapsTheColors) {
  const std::string black_on_white = "color: #000; background: #fff";
  const std::string white_on_black = "color: #fff; background: #000";
  const std::string plain = HtmlPage("x\n", "t", false);
  const std::string inverted = HtmlPage("x\n", "t", true);
  EXPECT_NE(plain.find(black_on_white), std::string::npos);
  // The other pair must be missing too, or a page holding both rules would pass.
  EXPECT_EQ(plain.find(white_on_black), std::string::npos);
  EXPECT_NE(inverted.find(white_on_black), std::string::npos);
  EXPECT_EQ(inverted.find(black_on_white), std::string::npos);
}

}  // namespace
