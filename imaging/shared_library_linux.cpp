#include "imaging/shared_library_linux.h"

#include <dlfcn.h>

#include <utility>

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), soname_(other.soname_) {}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
  if (this != &other) {
    if (handle_) dlclose(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
    soname_ = other.soname_;
  }
  return *this;
}

SharedLibrary::~SharedLibrary() {
  if (handle_) dlclose(handle_);
}

void* SharedLibrary::Symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

SharedLibrary OpenSharedLibrary(const char* soname, std::string& error) {
  // Local: the rest of the program never binds to their symbols by chance.
  SharedLibrary library(dlopen(soname, RTLD_NOW | RTLD_LOCAL), soname);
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
