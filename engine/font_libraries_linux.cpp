#include "engine/font_libraries_linux.h"

#include <dlfcn.h>
#include <link.h>

#include <utility>

namespace {

template <typename Function>
void Bind(const SharedLibrary& library, const char* soname, const char* name, Function& function,
          std::string& error) {
  function = reinterpret_cast<Function>(dlsym(library.get(), name));
  if (!function && error.empty()) error = std::string(soname) + " has no function " + name;
}

// A library with its functions bound, or the reason it is not there.
template <typename Functions>
struct Opened {
  SharedLibrary library;
  Functions functions;
  std::string error;
};

#define GW_BIND_FUNCTION(name) Bind(opened.library, soname, #name, opened.functions.name, opened.error);

Opened<FreetypeFunctions> OpenFreetype() {
  const char* soname = kFreetypeSoname;
  Opened<FreetypeFunctions> opened;
  opened.library = OpenSharedLibrary(soname, opened.error);
  if (!opened.library) return opened;
  GW_FREETYPE_FUNCTIONS(GW_BIND_FUNCTION)
  opened.functions.file = LoadedFileOf(opened.library);
  return opened;
}

Opened<FontconfigFunctions> OpenFontconfig() {
  const char* soname = kFontconfigSoname;
  Opened<FontconfigFunctions> opened;
  opened.library = OpenSharedLibrary(soname, opened.error);
  if (!opened.library) return opened;
  GW_FONTCONFIG_FUNCTIONS(GW_BIND_FUNCTION)
  return opened;
}

#undef GW_BIND_FUNCTION

template <typename Functions>
const Functions* Available(const Opened<Functions>& opened, std::string& error) {
  if (opened.error.empty()) return &opened.functions;
  error = opened.error;
  return nullptr;
}

}  // namespace

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
  if (this != &other) {
    if (handle_) dlclose(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

SharedLibrary::~SharedLibrary() {
  if (handle_) dlclose(handle_);
}

SharedLibrary OpenSharedLibrary(const char* soname, std::string& error) {
  // Local: the rest of the program never binds to their symbols by chance.
  SharedLibrary library(dlopen(soname, RTLD_NOW | RTLD_LOCAL));
  if (!library) {
    // The linker's reason starts with the name it was given.
    const char* said = dlerror();
    std::string reason = said ? said : "";
    const std::string prefix = std::string(soname) + ": ";
    if (reason.starts_with(prefix)) reason.erase(0, prefix.size());
    error = "cannot load " + std::string(soname) + (reason.empty() ? "" : " (" + reason + ")");
  }
  return library;
}

std::string LoadedFileOf(const SharedLibrary& library) {
  link_map* map = nullptr;
  if (!library || dlinfo(library.get(), RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) return "";
  return map->l_name;
}

const FreetypeFunctions* Freetype(std::string& error) {
  // Never closed (nor destroyed): what the libraries keep in their globals
  // stays theirs until the process ends, and closing them at exit only costs time.
  static const Opened<FreetypeFunctions>& opened = *new Opened<FreetypeFunctions>(OpenFreetype());
  return Available(opened, error);
}

const FontconfigFunctions* Fontconfig(std::string& error) {
  static const Opened<FontconfigFunctions>& opened = *new Opened<FontconfigFunctions>(OpenFontconfig());
  return Available(opened, error);
}
