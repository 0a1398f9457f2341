// libpng and libjpeg, opened the first time a picture of their kind is read
// or written: mapping and relocating both (with zlib and libm behind libpng)
// at every start costs about a millisecond, while a run reads one kind of
// picture or none. The decoders call the libraries' functions by their own
// names; this file defines those names in the program, each passing the call
// on to the library's function, bound by name on the first call. The
// declarations come from the libraries' headers, so a signature that does not
// match them does not compile.
#include <png.h>
// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

#include <string>

#include "imaging/shared_library_linux.h"

static_assert(PNG_LIBPNG_VER_SONUM == 16, "the library's name below follows png.h");
static_assert(JPEG_LIB_VERSION == 62, "the library's name below follows jpeglib.h");

#define GW_PNG_FUNCTIONS(F)                                                                                        \
  F(png_create_info_struct) F(png_create_read_struct) F(png_create_write_struct) F(png_destroy_read_struct)        \
  F(png_destroy_write_struct) F(png_error) F(png_get_IHDR) F(png_get_current_row_number) F(png_get_interlace_type) \
  F(png_get_io_ptr) F(png_get_valid) F(png_init_io) F(png_longjmp) F(png_read_info) F(png_read_rows)              \
  F(png_set_IHDR) F(png_set_bgr) F(png_set_expand_gray_1_2_4_to_8) F(png_set_gray_to_rgb)                          \
  F(png_set_interlace_handling) F(png_set_keep_unknown_chunks) F(png_set_longjmp_fn) F(png_set_palette_to_rgb)     \
  F(png_set_sig_bytes) F(png_set_strip_16) F(png_set_strip_alpha) F(png_set_user_limits) F(png_set_write_fn)       \
  F(png_sig_cmp) F(png_write_end) F(png_write_info) F(png_write_row)

#define GW_JPEG_FUNCTIONS(F)                                                                                   \
  F(jpeg_CreateDecompress) F(jpeg_calc_output_dimensions) F(jpeg_destroy_decompress) F(jpeg_finish_decompress) \
  F(jpeg_read_header) F(jpeg_read_scanlines) F(jpeg_resync_to_restart) F(jpeg_start_decompress) F(jpeg_std_error)

namespace {

struct PngFunctions {
  GW_PNG_FUNCTIONS(GW_DECLARE_SHARED_FUNCTION)
};

struct JpegFunctions {
  GW_JPEG_FUNCTIONS(GW_DECLARE_SHARED_FUNCTION)
};

// Without the library no picture of its kind can be read: the package
// depends on it, so this is an incomplete installation, said as the dynamic
// linker would have said it at start. Output files are only named once
// whole, so none is left half written.
template <typename Functions>
const Functions& BoundOrExit(const BoundLibrary<Functions>& bound) {
  std::string error;
  if (const Functions* functions = bound.Get(error)) return *functions;
  std::fprintf(stderr, "glyphwright-cli: %s\n", error.c_str());
  std::fflush(stderr);
  std::_Exit(1);
}

// Never closed: a picture may be read on any thread until the process ends.
const PngFunctions& Png() {
  static const BoundLibrary<PngFunctions>& bound = *new BoundLibrary<PngFunctions>(
      OpenBoundLibrary<PngFunctions>("libpng16.so.16", [](BoundLibrary<PngFunctions>& bound) {
        GW_PNG_FUNCTIONS(GW_BIND_SHARED_FUNCTION)
      }));
  return BoundOrExit(bound);
}

const JpegFunctions& Jpeg() {
  static const BoundLibrary<JpegFunctions>& bound = *new BoundLibrary<JpegFunctions>(
      OpenBoundLibrary<JpegFunctions>("libjpeg.so.62", [](BoundLibrary<JpegFunctions>& bound) {
        GW_JPEG_FUNCTIONS(GW_BIND_SHARED_FUNCTION)
      }));
  return BoundOrExit(bound);
}

}  // namespace

extern "C" {

png_infop png_create_info_struct(png_const_structrp png_ptr) { return Png().png_create_info_struct(png_ptr); }

png_structp png_create_read_struct(png_const_charp user_png_ver, png_voidp error_ptr, png_error_ptr error_fn,
                                   png_error_ptr warn_fn) {
  return Png().png_create_read_struct(user_png_ver, error_ptr, error_fn, warn_fn);
}

png_structp png_create_write_struct(png_const_charp user_png_ver, png_voidp error_ptr, png_error_ptr error_fn,
                                    png_error_ptr warn_fn) {
  return Png().png_create_write_struct(user_png_ver, error_ptr, error_fn, warn_fn);
}

void png_destroy_read_struct(png_structpp png_ptr_ptr, png_infopp info_ptr_ptr, png_infopp end_info_ptr_ptr) {
  Png().png_destroy_read_struct(png_ptr_ptr, info_ptr_ptr, end_info_ptr_ptr);
}

void png_destroy_write_struct(png_structpp png_ptr_ptr, png_infopp info_ptr_ptr) {
  Png().png_destroy_write_struct(png_ptr_ptr, info_ptr_ptr);
}

void png_error(png_const_structrp png_ptr, png_const_charp error_message) {
  Png().png_error(png_ptr, error_message);
  std::abort();  // the library's never returns
}

png_uint_32 png_get_IHDR(png_const_structrp png_ptr, png_const_inforp info_ptr, png_uint_32* width,
                         png_uint_32* height, int* bit_depth, int* color_type, int* interlace_method,
                         int* compression_method, int* filter_method) {
  return Png().png_get_IHDR(png_ptr, info_ptr, width, height, bit_depth, color_type, interlace_method,
                            compression_method, filter_method);
}

png_uint_32 png_get_current_row_number(png_const_structrp png_ptr) {
  return Png().png_get_current_row_number(png_ptr);
}

png_byte png_get_interlace_type(png_const_structrp png_ptr, png_const_inforp info_ptr) {
  return Png().png_get_interlace_type(png_ptr, info_ptr);
}

png_voidp png_get_io_ptr(png_const_structrp png_ptr) { return Png().png_get_io_ptr(png_ptr); }

png_uint_32 png_get_valid(png_const_structrp png_ptr, png_const_inforp info_ptr, png_uint_32 flag) {
  return Png().png_get_valid(png_ptr, info_ptr, flag);
}

void png_init_io(png_structrp png_ptr, png_FILE_p fp) { Png().png_init_io(png_ptr, fp); }

void png_longjmp(png_const_structrp png_ptr, int val) {
  Png().png_longjmp(png_ptr, val);
  std::abort();  // the library's never returns
}

void png_read_info(png_structrp png_ptr, png_inforp info_ptr) { Png().png_read_info(png_ptr, info_ptr); }

void png_read_rows(png_structrp png_ptr, png_bytepp row, png_bytepp display_row, png_uint_32 num_rows) {
  Png().png_read_rows(png_ptr, row, display_row, num_rows);
}

void png_set_IHDR(png_const_structrp png_ptr, png_inforp info_ptr, png_uint_32 width, png_uint_32 height,
                  int bit_depth, int color_type, int interlace_method, int compression_method, int filter_method) {
  Png().png_set_IHDR(png_ptr, info_ptr, width, height, bit_depth, color_type, interlace_method, compression_method,
                     filter_method);
}

void png_set_bgr(png_structrp png_ptr) { Png().png_set_bgr(png_ptr); }

void png_set_expand_gray_1_2_4_to_8(png_structrp png_ptr) { Png().png_set_expand_gray_1_2_4_to_8(png_ptr); }

void png_set_gray_to_rgb(png_structrp png_ptr) { Png().png_set_gray_to_rgb(png_ptr); }

int png_set_interlace_handling(png_structrp png_ptr) { return Png().png_set_interlace_handling(png_ptr); }

void png_set_keep_unknown_chunks(png_structrp png_ptr, int keep, png_const_bytep chunk_list, int num_chunks) {
  Png().png_set_keep_unknown_chunks(png_ptr, keep, chunk_list, num_chunks);
}

jmp_buf* png_set_longjmp_fn(png_structrp png_ptr, png_longjmp_ptr longjmp_fn, size_t jmp_buf_size) {
  return Png().png_set_longjmp_fn(png_ptr, longjmp_fn, jmp_buf_size);
}

void png_set_palette_to_rgb(png_structrp png_ptr) { Png().png_set_palette_to_rgb(png_ptr); }

void png_set_sig_bytes(png_structrp png_ptr, int num_bytes) { Png().png_set_sig_bytes(png_ptr, num_bytes); }

void png_set_strip_16(png_structrp png_ptr) { Png().png_set_strip_16(png_ptr); }

void png_set_strip_alpha(png_structrp png_ptr) { Png().png_set_strip_alpha(png_ptr); }

void png_set_user_limits(png_structrp png_ptr, png_uint_32 user_width_max, png_uint_32 user_height_max) {
  Png().png_set_user_limits(png_ptr, user_width_max, user_height_max);
}

void png_set_write_fn(png_structrp png_ptr, png_voidp io_ptr, png_rw_ptr write_data_fn,
                      png_flush_ptr output_flush_fn) {
  Png().png_set_write_fn(png_ptr, io_ptr, write_data_fn, output_flush_fn);
}

int png_sig_cmp(png_const_bytep sig, size_t start, size_t num_to_check) {
  return Png().png_sig_cmp(sig, start, num_to_check);
}

void png_write_end(png_structrp png_ptr, png_inforp info_ptr) { Png().png_write_end(png_ptr, info_ptr); }

void png_write_info(png_structrp png_ptr, png_const_inforp info_ptr) { Png().png_write_info(png_ptr, info_ptr); }

void png_write_row(png_structrp png_ptr, png_const_bytep row) { Png().png_write_row(png_ptr, row); }

void jpeg_CreateDecompress(j_decompress_ptr cinfo, int version, size_t structsize) {
  Jpeg().jpeg_CreateDecompress(cinfo, version, structsize);
}

void jpeg_calc_output_dimensions(j_decompress_ptr cinfo) { Jpeg().jpeg_calc_output_dimensions(cinfo); }

void jpeg_destroy_decompress(j_decompress_ptr cinfo) { Jpeg().jpeg_destroy_decompress(cinfo); }

boolean jpeg_finish_decompress(j_decompress_ptr cinfo) { return Jpeg().jpeg_finish_decompress(cinfo); }

int jpeg_read_header(j_decompress_ptr cinfo, boolean require_image) {
  return Jpeg().jpeg_read_header(cinfo, require_image);
}

JDIMENSION jpeg_read_scanlines(j_decompress_ptr cinfo, JSAMPARRAY scanlines, JDIMENSION max_lines) {
  return Jpeg().jpeg_read_scanlines(cinfo, scanlines, max_lines);
}

boolean jpeg_resync_to_restart(j_decompress_ptr cinfo, int desired) {
  return Jpeg().jpeg_resync_to_restart(cinfo, desired);
}

boolean jpeg_start_decompress(j_decompress_ptr cinfo) { return Jpeg().jpeg_start_decompress(cinfo); }

struct jpeg_error_mgr* jpeg_std_error(struct jpeg_error_mgr* err) { return Jpeg().jpeg_std_error(err); }

}  // extern "C"
