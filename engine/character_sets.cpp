/*
 * Builds each set from inclusive code ranges in a bitset, then clears the exceptions one by one.
 */
#include "engine/character_sets.h"

namespace {

AllowedCodes CodeRange(int first, int last) {
  AllowedCodes codes;
  for (int code = first; code <= last; ++code) codes.set(code);
  return codes;
}

}  // namespace

AllowedCodes AllowedCodesOf(CharacterSet set) {
  switch (set) {
    case CharacterSet::kAscii:
      return CodeRange(32, 126);
    case CharacterSet::kPrintable: {
      AllowedCodes codes = CodeRange(32, 126) | CodeRange(128, 255);
      for (int code : {0x81, 0x8D, 0x8F, 0x90, 0x9D, 0xA0, 0xAD}) codes.reset(code);
      return codes;
    }
    case CharacterSet::kAll:
      break;
  }
  // kAll breaks to here; starting at 1 keeps bit 0 clear.
  return CodeRange(1, kGlyphCodes - 1);
}
