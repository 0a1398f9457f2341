// Glyph sets: a face's table and the characters chosen from it.
#include <memory>
#include <string_view>
#include <utility>

#include "lib/call_guard.h"
#include "lib/face_table.h"
#include "lib/library_objects.h"

namespace {

// The engine words its messages for the console program's options; a
// library's caller named no option.
std::string LibraryWording(std::string message) {
  // Only a prefix is replaced, and the first match ends the search. "--chars: bad byte" becomes
  // "bad byte", and "--symbols 'x' is empty" becomes "the symbol set 'x' is empty".
  for (const auto& [option, words] : {std::pair{"--symbols: ", ""}, {"--symbols ", "the symbol set "},
                                      {"--chars: ", ""}, {"--chars ", "the character list "}}) {
    if (message.starts_with(option)) return words + message.substr(std::string_view(option).size());
  }
  return message;
}

// Builds the set for the glyphs' face and characters; on failure the set
// made before stays.
gw_status Rebuild(gw_glyphs& glyphs, const GlyphMaskTable& table, const std::string& face, SymbolSet symbols,
                  MissingGlyphs missing) {
  // Built apart from the object, so that an error leaves before any of its fields has changed.
  SymbolGlyphs made;
  if (std::string error = BuildSymbolGlyphsOfFace(symbols, missing, table, face, made); !error.empty()) {
    return Failed(&glyphs, GW_ERROR_SYMBOLS, LibraryWording(error));
  }
  // A new set replaces the pointer and the old set is not altered: art already made keeps its own
  // reference and goes on drawing with it. The symbols and the rule for missing glyphs are stored
  // only once the set exists.
  glyphs.set = std::make_shared<const GlyphSet>(std::move(made));
  glyphs.symbols = std::move(symbols);
  glyphs.missing = missing;
  return GW_OK;
}

}  // namespace

extern "C" {

gw_status gw_glyphs_new(gw_glyphs** out) {
  const gw_status made = NewObject(out);
  if (made != GW_OK) return made;
  // The set is built before the caller sees the handle, because gw_glyphs_count and the
  // conversions use it without testing for null.
  const gw_status status = Guarded(*out, [](gw_glyphs& glyphs) {
    FaceTable("", glyphs.table);
    SymbolSet all;
    ReadSymbolSet("all", all);
    return Rebuild(glyphs, glyphs.table, "", std::move(all), MissingGlyphs::kLeaveOut);
  });
  if (status != GW_OK) {
    // An object whose first set failed is not handed out; its message goes with it, and only the
    // status tells the cause.
    delete *out;
    *out = nullptr;
  }
  return status;
}

void gw_glyphs_free(gw_glyphs* glyphs) { delete glyphs; }

gw_status gw_glyphs_set_face(gw_glyphs* glyphs, const char* face) {
  return Guarded(glyphs, [&](gw_glyphs& self) {
    const std::string name = face ? face : "";
    // The new face is read into a table of its own, as the object's table must still match its set
    // if anything below fails.
    auto table = std::make_unique<GlyphMaskTable>();
    if (std::string error = FaceTable(name, *table); !error.empty()) return Failed(&self, GW_ERROR_FACE, error);
    // The symbols are passed as a copy, since Rebuild moves its argument back into the same field.
    // The rule for missing glyphs is kept as well: after gw_glyphs_set_characters, a face lacking
    // one of the listed characters is refused and the old face stays.
    if (const gw_status status = Rebuild(self, *table, name, self.symbols, self.missing); status != GW_OK) {
      return status;
    }
    // Table and name follow only after the set was built, so all three describe the same face.
    self.table = *table;
    self.face = name;
    return GW_OK;
  });
}

gw_status gw_glyphs_set_symbols(gw_glyphs* glyphs, const char* expression) {
  return Guarded(glyphs, [&](gw_glyphs& self) {
    if (!expression) return Failed(&self, GW_ERROR_NULL, "no symbol set given");
    SymbolSet symbols;
    if (std::string error = ReadSymbolSet(expression, symbols); !error.empty()) {
      return Failed(&self, GW_ERROR_SYMBOLS, LibraryWording(error));
    }
    // Choosing classes also ends the refusing rule that an earlier gw_glyphs_set_characters left
    // behind.
    return Rebuild(self, self.table, self.face, std::move(symbols), MissingGlyphs::kLeaveOut);
  });
}

gw_status gw_glyphs_set_characters(gw_glyphs* glyphs, const char* utf8) {
  return Guarded(glyphs, [&](gw_glyphs& self) {
    if (!utf8) return Failed(&self, GW_ERROR_NULL, "no characters given");
    SymbolSet symbols;
    if (std::string error = ReadSymbolCharacters(utf8, symbols); !error.empty()) {
      return Failed(&self, GW_ERROR_SYMBOLS, LibraryWording(error));
    }
    // A list can be read without an error and still hold nothing, so emptiness needs its own test.
    if (symbols.empty()) return Failed(&self, GW_ERROR_SYMBOLS, "no characters given");
    // Listed one by one, a character the face cannot draw is refused, as --chars refuses it.
    return Rebuild(self, self.table, self.face, std::move(symbols), MissingGlyphs::kRefuse);
  });
}

gw_status gw_glyphs_count(const gw_glyphs* glyphs, size_t* count) {
  if (!glyphs || !count) return GW_ERROR_NULL;
  *count = glyphs->set->glyphs.candidates.size();
  return GW_OK;
}

const char* gw_glyphs_message(const gw_glyphs* glyphs) { return MessageOf(glyphs); }

}  // extern "C"
