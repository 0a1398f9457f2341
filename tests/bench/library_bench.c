/* The C library's cost for the pictures the Python module and the
 * JavaScript package are timed on (tests/bench/library_bench.py and .mjs):
 * raw pixels converted `count` times and their text made, CPU time of the
 * loop alone.
 *
 *   gw_library_bench PIXELS.rgb WIDTH HEIGHT COUNT COLUMNS
 *
 * Prints "cpu SECONDS" and the text's size, to check the three agree. */
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include "glyphwright.h"

static double cpu_seconds(void) {
  struct timespec now;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

static int fail(const char* what, const char* message) {
  fprintf(stderr, "gw_library_bench: %s: %s\n", what, message);
  return 1;
}

int main(int argc, char** argv) {
  if (argc != 6) {
    fprintf(stderr, "usage: gw_library_bench PIXELS.rgb WIDTH HEIGHT COUNT COLUMNS\n");
    return 2;
  }
  const int width = atoi(argv[2]), height = atoi(argv[3]), count = atoi(argv[4]), columns = atoi(argv[5]);
  const size_t size = (size_t)width * (size_t)height * 3;
  unsigned char* pixels = malloc(size);
  FILE* file = fopen(argv[1], "rb");
  if (!pixels || !file || fread(pixels, 1, size, file) != size) return fail(argv[1], "cannot read the pixels");
  fclose(file);

  gw_glyphs* glyphs = NULL;
  gw_options* options = NULL;
  gw_art* art = NULL;
  if (gw_glyphs_new(&glyphs) || gw_options_new(&options) || gw_art_new(&art)) return fail("new", "no memory");
  if (gw_options_set_size(options, columns, 0, 0)) return fail("options", gw_options_message(options));

  size_t text_size = 0;
  const double start = cpu_seconds();
  for (int i = 0; i < count; ++i) {
    gw_bytes text = {0};
    if (gw_art_convert_pixels(art, glyphs, options, pixels, size, width, height, (size_t)width * 3, GW_PIXELS_RGB) ||
        gw_art_format(art, GW_FORMAT_TEXT, GW_ENCODING_UTF8, GW_NEWLINE_LF, 1, NULL, &text)) {
      return fail("conversion", gw_art_message(art));
    }
    text_size = text.size;
    gw_bytes_free(&text);
  }
  printf("cpu %.6f text %zu\n", cpu_seconds() - start, text_size);
  gw_art_free(art);
  gw_options_free(options);
  gw_glyphs_free(glyphs);
  free(pixels);
  return 0;
}
