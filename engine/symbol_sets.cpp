/*
 * Reads a choice of characters, given as a class expression or as literal UTF-8 text, into an
 * ordered set of code points. Classes are expanded into members and then added or erased term by
 * term, while literal text is decoded one sequence at a time. Both readers return "" on success;
 * after an error the set may hold what was read before it.
 */
#include "engine/symbol_sets.h"

#include <cstdio>

#include "engine/character_sets.h"
#include "engine/code_page_1252.h"
#include "engine/glyph_list.h"
#include "engine/rule_glyphs.h"

namespace {

// Starts at 1, so code 0 never enters a set.
void AddCodes(const AllowedCodes& codes, SymbolSet& set) {
  for (int code = 1; code < kGlyphCodes; ++code) {
    if (codes.test(code)) set.insert(CodePage1252ToUnicode(static_cast<unsigned char>(code)));
  }
}

void AddRange(char32_t first, char32_t last, SymbolSet& set) {
  for (char32_t c = first; c <= last; ++c) set.insert(c);
}

bool ClassCharacters(std::string_view name, SymbolSet& set) {
  set.clear();
  if (name == "all") {
    AddCodes(AllowedCodesOf(CharacterSet::kAll), set);
  } else if (name == "cp1252") {
    AddCodes(AllowedCodesOf(CharacterSet::kPrintable), set);
  } else if (name == "ascii") {
    AddCodes(AllowedCodesOf(CharacterSet::kAscii), set);
  } else if (name == "blocks") {
    AddRange(kFirstBlockElement, kLastBlockElement, set);
  } else if (name == "braille") {
    AddRange(kFirstBraillePattern, kLastBraillePattern, set);
  } else if (name == "box") {
    AddRange(kBoxDrawing.first, kBoxDrawing.last, set);
  } else if (name == "geometric") {
    AddRange(kGeometricShapes.first, kGeometricShapes.last, set);
  } else {
    return false;
  }
  return true;
}

std::string ClassList() {
  std::string list;
  for (const char* name : kSymbolClassNames) list += (list.empty() ? "" : ", ") + std::string(name);
  return list;
}

}  // namespace

std::string ReadSymbolSet(std::string_view expression, SymbolSet& set) {
  set.clear();
  char sign = '+';
  std::string_view rest = expression;
  // Order matters: "ascii+blocks-ascii" leaves the blocks, "blocks-ascii+ascii" holds both. A sign
  // at either end yields an empty name, which is refused as a syntax error.
  while (true) {
    const std::size_t end = rest.find_first_of("+-");
    const std::string_view name = rest.substr(0, end);
    SymbolSet members;
    if (!ClassCharacters(name, members)) {
      return name.empty() ? "--symbols must be classes joined by + or -, not '" + std::string(expression) + "'"
                          : "--symbols: '" + std::string(name) + "' is not a class (" + ClassList() + ")";
    }
    for (const char32_t c : members) {
      if (sign == '+') {
        set.insert(c);
      } else {
        set.erase(c);
      }
    }
    if (end == std::string_view::npos) break;
    sign = rest[end];
    rest.remove_prefix(end + 1);
  }
  if (set.empty()) return "--symbols '" + std::string(expression) + "' leaves no character";
  return "";
}

std::string ReadSymbolCharacters(std::string_view utf8, SymbolSet& set) {
  set.clear();
  std::size_t at = 0;
  while (at < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    // The lead byte gives the length and the first bits of c; each further byte adds six. For E2
    // 96 80 the length is 3 and c goes 0x2, 0x96, 0x2580.
    const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1Fu : length == 3 ? lead & 0x0Fu : lead & 0x07u;
    // Checked before the loop, so a sequence cut off by the end of the text is never read past it.
    bool good = length > 0 && at + length <= utf8.size();
    for (int k = 1; good && k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[at + k]);
      good = (next & 0xC0) == 0x80;
      c = c << 6 | (next & 0x3Fu);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not characters.
    static constexpr char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    // C0 AF, for instance, decodes to 0x2F, below the 0x80 that two bytes must reach.
    if (!good || c < kSmallest[length] || (c >= 0xD800 && c < 0xE000) || c > 0x10FFFF) {
      return "--chars must be UTF-8 text";
    }
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return "--chars: " + CharacterName(c) + " is a control character";
    set.insert(c);
    at += length;
  }
  if (set.empty()) return "--chars needs at least one character";
  return "";
}

// The set is ordered, so this is the lowest such code point.
std::optional<char32_t> FirstBeyondCodePage1252(const SymbolSet& set) {
  for (const char32_t c : set) {
    if (Cp1252CodeOf(c) < 0) return c;
  }
  return std::nullopt;
}

std::string CharacterName(char32_t character) {
  // Room for "U+", eight hex digits and the terminator.
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(character));
  return name;
}
