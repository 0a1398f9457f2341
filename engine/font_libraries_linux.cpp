#include "engine/font_libraries_linux.h"

namespace {

BoundLibrary<FreetypeFunctions> OpenFreetype() {
  return OpenBoundLibrary<FreetypeFunctions>(kFreetypeSoname, [](BoundLibrary<FreetypeFunctions>& bound) {
    GW_FREETYPE_FUNCTIONS(GW_BIND_SHARED_FUNCTION)
  });
}

BoundLibrary<FontconfigFunctions> OpenFontconfig() {
  return OpenBoundLibrary<FontconfigFunctions>(kFontconfigSoname, [](BoundLibrary<FontconfigFunctions>& bound) {
    GW_FONTCONFIG_FUNCTIONS(GW_BIND_SHARED_FUNCTION)
  });
}

}  // namespace

const FreetypeFunctions* Freetype(std::string& error) {
  // Never closed (nor destroyed): what the libraries keep in their globals
  // stays theirs until the process ends, and closing them at exit only costs time.
  static const BoundLibrary<FreetypeFunctions>& bound = *new BoundLibrary<FreetypeFunctions>(OpenFreetype());
  return bound.Get(error);
}

const FontconfigFunctions* Fontconfig(std::string& error) {
  static const BoundLibrary<FontconfigFunctions>& bound = *new BoundLibrary<FontconfigFunctions>(OpenFontconfig());
  return bound.Get(error);
}
