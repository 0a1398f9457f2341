#pragma once
// The characters a conversion may choose, named by class and combined:
// "ascii+blocks", "cp1252-box", or listed one by one. Portable: the console
// program reads its options with it, a browser page can too.
#include <optional>
#include <set>
#include <string>
#include <string_view>

using SymbolSet = std::set<char32_t>;  // Unicode characters

// The classes whose glyphs come from the face (the built-in table of the
// default face holds them).
struct CharacterRange {
  char32_t first, last;
};
inline constexpr CharacterRange kBoxDrawing{0x2500, 0x257F};
inline constexpr CharacterRange kGeometricShapes{0x25A0, 0x25FF};

// The classes, in the order help texts list them.
inline constexpr const char* kSymbolClassNames[] = {"all", "cp1252", "ascii", "blocks", "braille", "box", "geometric"};

// Sets offered by name in a list (the browser page's), the first the default:
// an expression as --symbols takes it and what it holds.
struct OfferedSymbolSet {
  const char* expression;
  const char* description;
};
inline constexpr OfferedSymbolSet kOfferedSymbolSets[] = {
    {"all", "every code 1 to 255 of code page 1252"},
    {"cp1252", "code page 1252 characters without control codes"},
    {"ascii", "codes 32 to 126"},
    {"cp1252+blocks", "code page 1252 and block elements"},
    {"blocks", "block elements"},
    {"ascii+blocks+braille", "ASCII, block elements and braille"},
    {"braille", "braille patterns"},
    {"box", "box drawing"},
    {"geometric", "geometric shapes"},
};

// The characters of `expression`: class names joined by '+' (added) and '-'
// (taken away), read left to right. "" when it is good, else a one-line
// message. `all` holds the characters of codes 1..255 of code page 1252, its
// control codes and undefined codes included (today's matching); `cp1252`
// its printable ones (CharacterSet::kPrintable).
std::string ReadSymbolSet(std::string_view expression, SymbolSet& set);

// The characters of a UTF-8 string, duplicates ignored. "" when it is good,
// else a one-line message: bad UTF-8, or a control character.
std::string ReadSymbolCharacters(std::string_view utf8, SymbolSet& set);

// The first character of `set` that code page 1252 has no code for, if any.
std::optional<char32_t> FirstBeyondCodePage1252(const SymbolSet& set);

// "U+2580" for messages.
std::string CharacterName(char32_t character);
