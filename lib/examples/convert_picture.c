/* Converts a picture file into text art with libglyphwright and writes it to
 * standard output:
 *
 *   convert_picture PICTURE [NAME=VALUE]...
 *
 * columns=N rows=N threshold=N|auto invert=1 symbols=SET chars=TEXT
 * color=none|16|256|truecolor cells=fg|fgbg format=text|ansi|html|png
 * encoding=utf-8|cp1252 newline=lf|crlf scale=K
 */
#include <glyphwright.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The index of `value` in the null-terminated `names`, or -1. */
static int named(const char* value, const char* const* names) {
  /* The null entry ends the search, so each list passed here needs one. */
  for (int i = 0; names[i]; ++i)
    if (strcmp(value, names[i]) == 0) return i;
  return -1;
}

/* Whether `arg` is NAME=VALUE with this name. */
static int is(const char* arg, const char* name) {
  const size_t length = strlen(name);
  /* The '=' must follow at once: "columns=80" matches "columns", "columnsx=80" does not.
     arg[length] is read only after the name has matched, so it is at most the terminator. */
  return strncmp(arg, name, length) == 0 && arg[length] == '=';
}

int main(int argc, char** argv) {
  /* The index found in a list is cast to the library's enum further down, so each list must keep
     that enum's order. */
  static const char* const colors[] = {"none", "16", "256", "truecolor", NULL};
  static const char* const cells[] = {"fg", "fgbg", NULL};
  static const char* const formats[] = {"text", "ansi", "html", "png", NULL};
  static const char* const encodings[] = {"utf-8", "cp1252", NULL};
  static const char* const newlines[] = {"lf", "crlf", NULL};
  if (argc < 2) {
    fprintf(stderr, "usage: convert_picture PICTURE [NAME=VALUE]...\n");
    return 2;
  }
  /* Everything starts null or empty, so the single cleanup at the end can run whichever step
     failed. */
  gw_glyphs* glyphs = NULL;
  gw_options* options = NULL;
  gw_picture* picture = NULL;
  gw_art* art = NULL;
  gw_bytes bytes = {NULL, 0};
  /* Without options each choice is the first of its list, except the cells, where 1 stands for
     "fgbg". */
  int columns = 0, rows = 0, color = 0, cell = 1, format = 0, encoding = 0, newline = 0, scale = 1;
  const char* failed = NULL; /* the message of the call that failed */
  /* The file name without its folders: "pictures/cat.png" gives "cat.png". */
  const char* title = strrchr(argv[1], '/') ? strrchr(argv[1], '/') + 1 : argv[1];
  /* From here on each step runs only while the status is GW_OK, so the first failure is the one
     reported. */
  gw_status status = gw_glyphs_new(&glyphs);
  if (status == GW_OK) status = gw_options_new(&options);
  if (status == GW_OK) status = gw_picture_new(&picture);
  if (status == GW_OK) status = gw_art_new(&art);
  for (int i = 2; i < argc && status == GW_OK; ++i) {
    const char* arg = argv[i];
    /* An argument without '=' gets an empty value and matches no name, so it ends as an unknown
       option. */
    const char* value = strchr(arg, '=') ? strchr(arg, '=') + 1 : "";
    if (is(arg, "columns")) columns = atoi(value);
    else if (is(arg, "rows")) rows = atoi(value);
    else if (is(arg, "color")) color = named(value, colors);
    else if (is(arg, "cells")) cell = named(value, cells);
    else if (is(arg, "format")) format = named(value, formats);
    else if (is(arg, "encoding")) encoding = named(value, encodings);
    else if (is(arg, "newline")) newline = named(value, newlines);
    else if (is(arg, "scale")) scale = atoi(value);
    else if (is(arg, "threshold"))
      status = gw_options_set_threshold(options, strcmp(value, "auto") == 0 ? GW_THRESHOLD_AUTO : atoi(value));
    else if (is(arg, "invert")) status = gw_options_set_invert(options, atoi(value));
    else if (!is(arg, "symbols") && !is(arg, "chars")) color = -1; /* an unknown name */
    /* Only the threshold and invert setters can have changed the status by now, so the message is
       the options' own. */
    if (status != GW_OK) failed = gw_options_message(options);
    /* Kept out of the chain above, because a failure here has its message on the glyphs, not on
       the options. */
    if (is(arg, "symbols") && (status = gw_glyphs_set_symbols(glyphs, value)) != GW_OK)
      failed = gw_glyphs_message(glyphs);
    if (is(arg, "chars") && (status = gw_glyphs_set_characters(glyphs, value)) != GW_OK)
      failed = gw_glyphs_message(glyphs);
    /* One test covers both a value that named() did not find and an unknown name, which sets the
       color to -1. */
    if (color < 0 || cell < 0 || format < 0 || encoding < 0 || newline < 0) {
      failed = "unknown option or value";
      status = GW_ERROR_ARGUMENT;
    }
  }
  /* Set after the loop, since columns and rows go in together but may be given in either order, or
     not at all. */
  if (status == GW_OK && (status = gw_options_set_size(options, columns, rows, 0)) != GW_OK)
    failed = gw_options_message(options);
  if (status == GW_OK && (status = gw_options_set_color(options, (gw_color_mode)color, (gw_color_cells)cell)) != GW_OK)
    failed = gw_options_message(options);
  if (status == GW_OK && (status = gw_picture_load_file(picture, argv[1])) != GW_OK)
    failed = gw_picture_message(picture);
  if (status == GW_OK && (status = gw_art_convert_picture(art, glyphs, options, picture)) != GW_OK)
    failed = gw_art_message(art);
  if (status == GW_OK &&
      (status = gw_art_format(art, (gw_format)format, (gw_encoding)encoding, (gw_newline)newline, scale, title,
                              &bytes)) != GW_OK)
    failed = gw_art_message(art);
  /* No library object has a message for a short write, so `failed` stays null and the status's
     general text is printed. */
  if (status == GW_OK && fwrite(bytes.data, 1, bytes.size, stdout) != bytes.size) status = GW_ERROR_FILE;
  if (status != GW_OK)
    fprintf(stderr, "convert_picture: %s\n", failed ? failed : gw_status_message(status));
  gw_bytes_free(&bytes);
  gw_art_free(art);
  gw_picture_free(picture);
  gw_options_free(options);
  gw_glyphs_free(glyphs);
  /* A failed conversion exits with 1, unlike the 2 for wrong usage. */
  return status == GW_OK ? 0 : 1;
}
