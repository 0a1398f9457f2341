/* glyphwright.h: pictures into text art, as a C library.
 *
 * Objects are opaque handles made by gw_*_new and freed by gw_*_free (free
 * takes null). Every other call returns a gw_status; when it is not GW_OK the
 * object the call was made on keeps a one-line message naming the cause
 * (gw_glyphs_message, gw_options_message, ...), until its next failing call.
 * A call given a null handle returns GW_ERROR_NULL and has no object to keep
 * a message on: gw_status_message says what the status means. Nothing is
 * printed, nothing exits or aborts, whatever the input.
 *
 * Threads: no object is global; the library keeps no mutable state of its
 * own. An object may be used from any thread, but not by two threads at
 * once, except where a call says that an argument is only read: such an
 * argument (a gw_glyphs, a gw_options or a gw_picture passed to a
 * conversion) may be read by several conversions on several threads at the
 * same time, as long as no thread changes it meanwhile.
 *
 * Strings are UTF-8 and end in a zero byte. Pixel memory is the caller's:
 * its size, row stride and layout are given with it, and it is read only
 * during the call.
 */
#ifndef GLYPHWRIGHT_H
#define GLYPHWRIGHT_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#if defined(GW_BUILDING_LIBRARY)
#define GW_API __declspec(dllexport)
#elif defined(GW_STATIC)
#define GW_API
#else
#define GW_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define GW_API __attribute__((visibility("default")))
#else
#define GW_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The version of this header; gw_version gives the library's. */
#define GW_VERSION_MAJOR 1
#define GW_VERSION_MINOR 0
#define GW_VERSION_PATCH 0

typedef enum gw_status {
  GW_OK = 0,
  GW_ERROR_NULL = 1,          /* a null handle or a null pointer where one is needed */
  GW_ERROR_ARGUMENT = 2,      /* a value out of its range, an unknown name */
  GW_ERROR_SIZE = 3,          /* a zero or too large size, a stride shorter than a row, too little memory given */
  GW_ERROR_SYMBOLS = 4,       /* an unknown symbol class, bad characters, a set the face draws nothing of */
  GW_ERROR_FACE = 5,          /* the glyph face cannot be read */
  GW_ERROR_PICTURE = 6,       /* no picture that can be loaded, or a damaged one */
  GW_ERROR_FILE = 7,          /* a file cannot be opened or read */
  GW_ERROR_STATE = 8,         /* the object has nothing to give yet (no picture loaded, no art made) */
  GW_CANCELLED = 9,           /* the progress callback asked to stop */
  GW_ERROR_OUT_OF_MEMORY = 10,
  GW_ERROR_INTERNAL = 11,     /* a fault of the library itself */
  GW_STATUS_MAX_ = 0x7FFFFFFF /* keeps every enumeration int-sized */
} gw_status;

/* What a status means, as a short constant sentence; never null. */
GW_API const char* gw_status_message(gw_status status);

/* The library's version, "1.0.0"; never null. */
GW_API const char* gw_version(void);

/* ---- Glyphs: the characters the art is made of and their shapes ---------
 * A new gw_glyphs has the built-in face (8 x 13 cells) and every code 1 to
 * 255 of code page 1252 (the set "all"). Changing the face or the characters
 * builds the set again; on failure the set stays as it was.
 * Threads: the calls that change it need it alone; conversions only read it. */
typedef struct gw_glyphs gw_glyphs;

GW_API gw_status gw_glyphs_new(gw_glyphs** out);
GW_API void gw_glyphs_free(gw_glyphs* glyphs);
/* The face the shapes are drawn from: a font file, or a fontconfig name
 * (native builds); null or "" for the built-in face. GW_ERROR_FACE. */
GW_API gw_status gw_glyphs_set_face(gw_glyphs* glyphs, const char* face);
/* Classes joined by '+' and taken away by '-', read left to right:
 * "ascii+blocks", "cp1252-box". Classes: all, cp1252, ascii, blocks, braille,
 * box, geometric. A class holds what the face draws of it. GW_ERROR_SYMBOLS. */
GW_API gw_status gw_glyphs_set_symbols(gw_glyphs* glyphs, const char* expression);
/* The characters listed (UTF-8; duplicates ignored); each must be drawn by
 * the face. GW_ERROR_SYMBOLS. */
GW_API gw_status gw_glyphs_set_characters(gw_glyphs* glyphs, const char* utf8);
/* How many characters the set has. */
GW_API gw_status gw_glyphs_count(const gw_glyphs* glyphs, size_t* count);
GW_API const char* gw_glyphs_message(const gw_glyphs* glyphs);

/* ---- Options: how a picture becomes art --------------------------------
 * A new gw_options converts at full size (one cell for each 8 x 13 pixels),
 * threshold 366, not inverted, without colors.
 * Threads: the setters need it alone; conversions only read it. */
typedef struct gw_options gw_options;

#define GW_THRESHOLD_DEFAULT 366
#define GW_THRESHOLD_MAX 733     /* ink where red + green + blue <= threshold */
#define GW_THRESHOLD_AUTO (-1)   /* Otsu's method on the picture's histogram */
#define GW_SIDE_MAX 32767        /* the most columns or rows asked for */

typedef enum gw_color_mode {
  GW_COLOR_NONE = 0,
  GW_COLOR_16 = 1,        /* cell colors are indexes 0..15 of the terminal's palette */
  GW_COLOR_256 = 2,       /* indexes 0..255 of xterm's palette */
  GW_COLOR_TRUECOLOR = 3, /* 0xRRGGBB */
  GW_COLOR_MAX_ = 0x7FFFFFFF
} gw_color_mode;

typedef enum gw_color_cells {
  GW_CELLS_FG = 0,   /* the glyphs as without color, each in the color under its ink */
  GW_CELLS_FGBG = 1, /* two colors a cell: the glyph matched to the cell's own split */
  GW_CELLS_MAX_ = 0x7FFFFFFF
} gw_color_cells;

GW_API gw_status gw_options_new(gw_options** out);
GW_API void gw_options_free(gw_options* options);
/* The text's size: 0 for a side not asked. Columns alone or rows alone keep
 * the aspect; both give the largest size that fits the box, aspect kept.
 * With shrink_only non-zero a picture that fits already keeps its size.
 * 0 to GW_SIDE_MAX each; GW_ERROR_ARGUMENT. */
GW_API gw_status gw_options_set_size(gw_options* options, int columns, int rows, int shrink_only);
/* 0 to GW_THRESHOLD_MAX, or GW_THRESHOLD_AUTO. GW_ERROR_ARGUMENT. */
GW_API gw_status gw_options_set_threshold(gw_options* options, int threshold);
/* Non-zero: light ink on a dark ground, each component c read as 255 - c. */
GW_API gw_status gw_options_set_invert(gw_options* options, int invert);
/* Colors of the picture in the cells. GW_ERROR_ARGUMENT for unknown values. */
GW_API gw_status gw_options_set_color(gw_options* options, gw_color_mode mode, gw_color_cells cells);
GW_API const char* gw_options_message(const gw_options* options);

/* ---- Pictures: files decoded by the library's own decoders --------------
 * The file or the bytes are recognised by content and their header read
 * when loaded; the pixels are decoded during each conversion, at the size
 * the conversion needs. Loading again replaces what was loaded.
 * Threads: loading needs it alone; conversions only read it. */
typedef struct gw_picture gw_picture;

GW_API gw_status gw_picture_new(gw_picture** out);
GW_API void gw_picture_free(gw_picture* picture);
/* GW_ERROR_FILE, GW_ERROR_PICTURE. The file is read again by each conversion. */
GW_API gw_status gw_picture_load_file(gw_picture* picture, const char* path);
/* The bytes of a picture file; they are copied. GW_ERROR_PICTURE, GW_ERROR_SIZE. */
GW_API gw_status gw_picture_load_memory(gw_picture* picture, const void* data, size_t size);
/* The size the file declares, in pixels. GW_ERROR_STATE when none is loaded. */
GW_API gw_status gw_picture_size(const gw_picture* picture, int* width, int* height);
GW_API const char* gw_picture_message(const gw_picture* picture);

/* ---- Art: the converted cells, and their formats ------------------------
 * A gw_art holds the result of its last successful conversion (a failed or
 * cancelled one leaves none) and keeps what it needs of the glyphs: they may
 * be freed or changed afterwards.
 * Threads: every call on a gw_art needs it alone. */
typedef struct gw_art gw_art;

typedef enum gw_pixel_format {
  GW_PIXELS_RGB = 0,   /* 3 bytes a pixel: red, green, blue */
  GW_PIXELS_RGBA = 1,  /* 4 bytes: red, green, blue, alpha (composed over white) */
  GW_PIXELS_BGR = 2,   /* 3 bytes: blue, green, red */
  GW_PIXELS_BGRA = 3,  /* 4 bytes: blue, green, red, alpha (composed over white) */
  GW_PIXELS_MAX_ = 0x7FFFFFFF
} gw_pixel_format;

/* Told how far a conversion is: `done` of `total` steps (total > 0; done
 * reaches total at the end). Called on the converting thread. Returns 0 to
 * go on, non-zero to stop: the conversion then returns GW_CANCELLED. */
typedef int (*gw_progress_fn)(void* user, int64_t done, int64_t total);

GW_API gw_status gw_art_new(gw_art** out);
GW_API void gw_art_free(gw_art* art);
/* The callback for this art's conversions; null for none. */
GW_API gw_status gw_art_set_progress(gw_art* art, gw_progress_fn progress, void* user);
/* Converts width x height pixels in `format`, row by row from the top, each
 * row `stride` bytes after the one before (at least a row's bytes), within
 * `size` bytes from `pixels`. Reads glyphs and options only.
 * GW_ERROR_SIZE for a zero or too large side, a short stride or size. */
GW_API gw_status gw_art_convert_pixels(gw_art* art, const gw_glyphs* glyphs, const gw_options* options,
                                       const void* pixels, size_t size, int width, int height, size_t stride,
                                       gw_pixel_format format);
/* Converts a loaded picture, decoding it. Reads glyphs, options and picture
 * only. GW_ERROR_STATE when it has nothing loaded, GW_ERROR_PICTURE,
 * GW_ERROR_FILE. */
GW_API gw_status gw_art_convert_picture(gw_art* art, const gw_glyphs* glyphs, const gw_options* options,
                                        const gw_picture* picture);

/* The art's size in cells. */
GW_API gw_status gw_art_size(const gw_art* art, int* columns, int* rows);
/* The picture's size as converted (resized), and the threshold used (-1 for
 * two colors a cell, which uses none). */
GW_API gw_status gw_art_details(const gw_art* art, int* width, int* height, int* threshold);
/* The color mode the cells' colors are in. */
GW_API gw_status gw_art_color_mode(const gw_art* art, gw_color_mode* mode);

#define GW_TERMINAL_COLOR 0xFF000000u /* the terminal's own color: no color written */

typedef struct gw_cell {
  uint32_t character;  /* a Unicode code point */
  uint32_t foreground; /* 0xRRGGBB, a palette index, or GW_TERMINAL_COLOR (always, without colors) */
  uint32_t background;
} gw_cell;

/* Copies the cells, row by row from the top, into `cells`, which has room
 * for `capacity` of them: at least columns x rows, else GW_ERROR_SIZE. */
GW_API gw_status gw_art_cells(const gw_art* art, gw_cell* cells, size_t capacity);

typedef enum gw_format {
  GW_FORMAT_TEXT = 0, /* the characters only, one line per row */
  GW_FORMAT_ANSI = 1, /* the characters with SGR color escapes (as TEXT without colors) */
  GW_FORMAT_HTML = 2, /* a page holding the text (styled spans with colors); UTF-8, LF */
  GW_FORMAT_PNG = 3,  /* the glyph masks of the cells as a picture (painted with colors) */
  GW_FORMAT_MAX_ = 0x7FFFFFFF
} gw_format;

typedef enum gw_encoding {
  GW_ENCODING_UTF8 = 0,
  GW_ENCODING_CP1252 = 1, /* characters the code page lacks are written as '?' */
  GW_ENCODING_MAX_ = 0x7FFFFFFF
} gw_encoding;

typedef enum gw_newline {
  GW_NEWLINE_LF = 0,
  GW_NEWLINE_CRLF = 1,
  GW_NEWLINE_MAX_ = 0x7FFFFFFF
} gw_newline;

/* Bytes the library made; the caller frees them with gw_bytes_free. */
typedef struct gw_bytes {
  uint8_t* data;
  size_t size;
} gw_bytes;

GW_API void gw_bytes_free(gw_bytes* bytes); /* frees data and empties the record; takes null */

/* The art in `format`. Encoding and newline are read for TEXT and ANSI,
 * cell_scale (1 to 16, each pixel cell_scale x cell_scale) for PNG, title
 * (null for none) for HTML. `out` is filled only on GW_OK.
 * GW_ERROR_STATE without art, GW_ERROR_SIZE when the PNG would be too large. */
GW_API gw_status gw_art_format(gw_art* art, gw_format format, gw_encoding encoding, gw_newline newline,
                               int cell_scale, const char* title, gw_bytes* out);
GW_API const char* gw_art_message(const gw_art* art);

#ifdef __cplusplus
}
#endif

#endif /* GLYPHWRIGHT_H */
