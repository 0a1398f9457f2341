#pragma once
// Libraries opened with dlopen the first time something needs them, so that
// a process that never does spends nothing mapping and relocating them. Only
// their headers are used at build time; their functions are bound by name.
#include <string>

// A library opened with dlopen, closed by its owner.
class SharedLibrary {
 public:
  SharedLibrary() = default;
  SharedLibrary(void* handle, const char* soname) : handle_(handle), soname_(soname) {}
  SharedLibrary(SharedLibrary&& other) noexcept;
  SharedLibrary& operator=(SharedLibrary&& other) noexcept;
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;
  ~SharedLibrary();

  void* get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

  // Points `function` at the library's `name`; when there is none and
  // `error` is still empty, says so there in a line for the user.
  template <typename Function>
  void Bind(const char* name, Function& function, std::string& error) const {
    function = reinterpret_cast<Function>(Symbol(name));
    if (!function && error.empty()) error = std::string(soname_) + " has no function " + name;
  }

 private:
  void* Symbol(const char* name) const;

  void* handle_ = nullptr;
  const char* soname_ = "";
};

// Opens `soname`: the library, or nothing with `error` set to a line for the user.
SharedLibrary OpenSharedLibrary(const char* soname, std::string& error);

// A library with its functions bound (`Functions`: a struct of function
// pointers named as in the library), or the reason it cannot be used.
template <typename Functions>
struct BoundLibrary {
  SharedLibrary library;
  Functions functions;
  std::string error;

  // The functions, or nothing with `reason` set to why.
  const Functions* Get(std::string& reason) const {
    if (error.empty()) return &functions;
    reason = error;
    return nullptr;
  }
};

// For lists of functions written as F(name) F(name) ...: a member of a
// functions struct for each, and the binding of each into a BoundLibrary
// named `bound`.
#define GW_DECLARE_SHARED_FUNCTION(name) decltype(&::name) name = nullptr;
#define GW_BIND_SHARED_FUNCTION(name) bound.library.Bind(#name, bound.functions.name, bound.error);

// Opens `soname` and binds its functions with `bind_all(bound)`; the
// first function missing makes the whole library unusable.
template <typename Functions, typename BindAll>
BoundLibrary<Functions> OpenBoundLibrary(const char* soname, BindAll bind_all) {
  BoundLibrary<Functions> bound;
  bound.library = OpenSharedLibrary(soname, bound.error);
  if (bound.library) bind_all(bound);
  return bound;
}
