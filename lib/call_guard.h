#pragma once
// The edge of the C interface: a call's body runs inside Guarded, which
// turns a null handle into GW_ERROR_NULL and any exception into a status, so
// that none crosses into the caller's C code. The object keeps the message
// of a failed call.
#include <exception>
#include <new>
#include <string>

#include "lib/glyphwright.h"

template <typename Object>
gw_status Failed(Object* object, gw_status status, std::string message) {
  object->message = std::move(message);
  return status;
}

template <typename Object, typename Body>
gw_status Guarded(Object* object, Body&& body) noexcept {
  if (!object) return GW_ERROR_NULL;
  try {
    return body(*object);
  } catch (const std::bad_alloc&) {
    object->message = "out of memory";
    return GW_ERROR_OUT_OF_MEMORY;
  } catch (const std::exception& fault) {
    try {
      object->message = std::string("internal error: ") + fault.what();
    } catch (...) {
    }
    return GW_ERROR_INTERNAL;
  } catch (...) {
    return GW_ERROR_INTERNAL;
  }
}

// Makes a new object for gw_*_new.
template <typename Object>
gw_status NewObject(Object** out) noexcept {
  if (!out) return GW_ERROR_NULL;
  *out = new (std::nothrow) Object();
  return *out ? GW_OK : GW_ERROR_OUT_OF_MEMORY;
}

template <typename Object>
const char* MessageOf(const Object* object) noexcept {
  return object ? object->message.c_str() : "";
}
