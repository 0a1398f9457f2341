#pragma once
// The checks of a file name before a file is read: null, empty, or a file
// that cannot be opened, each with its status and message on the object.
#include <cstdio>
#include <string>

#include "imaging/file_handle.h"
#include "lib/call_guard.h"

template <typename Object>
gw_status CheckFileOpens(Object& object, const char* path) {
  if (!path) return Failed(&object, GW_ERROR_NULL, "no file name given");
  if (!*path) return Failed(&object, GW_ERROR_FILE, "an empty file name was given");
  if (!FileHandle(std::fopen(path, "rb"))) {
    return Failed(&object, GW_ERROR_FILE, "cannot open '" + std::string(path) + "'");
  }
  return GW_OK;
}
