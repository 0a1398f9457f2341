/* The progress callback of the JavaScript package. A C function pointer
 * cannot be made from a JavaScript function without growing the function
 * table and passing 64-bit integers to JavaScript, so one C function stands
 * for every callback and asks the package's table, by number, whether to go
 * on. */
#include <emscripten.h>
#include <stdint.h>

#include "lib/glyphwright.h"

/* Module.glyphwrightProgress(id, done, total): true to stop. */
EM_JS(int, gw_js_progress_call, (int id, double done, double total),
      { return Module["glyphwrightProgress"](id, done, total) ? 1 : 0; });

static int gw_js_progress(void* user, int64_t done, int64_t total) {
  return gw_js_progress_call((int)(intptr_t)user, (double)done, (double)total);
}

/* Tells `art`'s conversions to call the package's callback `id`; 0: none. */
EMSCRIPTEN_KEEPALIVE gw_status gw_js_set_progress(gw_art* art, int id) {
  return gw_art_set_progress(art, id ? gw_js_progress : 0, (void*)(intptr_t)id);
}
