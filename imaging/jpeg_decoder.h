#pragma once
// The JPEG decoder over libjpeg. Registered first at start-up, so every file
// that is neither a bitmap nor an icon is offered to it before PNG.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

// Registers the decoder; calling it again while it is registered does nothing.
void RegisterJpegDecoder();

// libjpeg source over a file image held in memory. When libjpeg wants more than
// the file holds, it gets a premature-end warning and an end-of-image marker,
// as often as it asks, so a cut-off file decodes to its end.
struct JpegMemorySource {
  jpeg_source_mgr pub;  // first, so libjpeg's pointer to it is a pointer to the whole
  const JOCTET* file_image;
  std::size_t bytes_left;  // not yet handed to libjpeg
  JOCTET end_marker[2];
  bool start_of_file;
};

// Allocates the source from the decompressor's permanent pool and installs it.
void InstallJpegMemorySource(j_decompress_ptr decompressor, const JOCTET* file_image, std::size_t size);
