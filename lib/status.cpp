// The calls that belong to no object.
#include <cstdlib>

#include "gw_version.h"
#include "lib/glyphwright.h"

extern "C" {

const char* gw_status_message(gw_status status) {
  // There is no default case, so a compiler that checks switches over enumerations can point out a
  // status without a sentence. A number outside the list, such as 500, reaches the last return.
  switch (status) {
    case GW_OK:
      return "done";
    case GW_ERROR_NULL:
      return "a null handle or pointer was given";
    case GW_ERROR_ARGUMENT:
      return "a value is out of its range";
    case GW_ERROR_SIZE:
      return "a size is zero or too large, or a stride or buffer too short";
    case GW_ERROR_SYMBOLS:
      return "the characters asked for cannot be used";
    case GW_ERROR_FACE:
      return "the glyph face cannot be used";
    case GW_ERROR_PICTURE:
      return "the picture cannot be loaded";
    case GW_ERROR_FILE:
      return "the file cannot be read";
    case GW_ERROR_STATE:
      return "the object has nothing to give yet";
    case GW_CANCELLED:
      return "cancelled by the progress callback";
    case GW_ERROR_OUT_OF_MEMORY:
      return "out of memory";
    case GW_ERROR_INTERNAL:
      return "internal error";
    case GW_STATUS_MAX_:
      break;
  }
  return "unknown status";
}

const char* gw_version(void) { return kGlyphwrightVersion; }

void gw_bytes_free(gw_bytes* bytes) {
  if (!bytes) return;
  // The data must come from the malloc family to match this call.
  std::free(bytes->data);
  // Emptying the record makes a second call on it harmless, as free ignores null; a copy of the
  // record would still hold the old pointer.
  bytes->data = nullptr;
  bytes->size = 0;
}

}  // extern "C"
