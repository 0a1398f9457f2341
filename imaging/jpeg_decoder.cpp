// JPEG files through libjpeg, read from the open file a piece at a time and
// decoded with the accurate integer inverse DCT, written as 8-bit blue, green, red.
// Greyscale comes out as RGB; CMYK and YCCK (inverted, as written by the
// common editors and shown by the common viewers) are converted here; other
// component counts are refused.
//
// libjpeg's errors end in a longjmp to the recovery point beside the error
// manager. The functions that set it keep no C++ object with a destructor
// alive; what must survive the jump lives in the thread's JpegReadState.
#include "imaging/jpeg_decoder.h"

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>  // before libjpeg's headers, which use FILE

#include <jpeglib.h>
#include <jerror.h>

#include "imaging/decoder_registry.h"
#include "imaging/image_decoder.h"
#include "imaging/pixel_buffer.h"

namespace {

struct JpegErrorManager {
  jpeg_error_mgr pub;  // first, so libjpeg's pointer to it is a pointer to the whole
  std::jmp_buf recovery;
};

struct JpegRowSink {
  JSAMPARRAY samples = nullptr;  // one row, from the decompressor's image pool
  std::uint32_t rows_done = 0;   // survives the jump: rows copied into the band
};

struct JpegReadState {
  jpeg_decompress_struct decompressor{};
  JpegErrorManager errors{};
  bool started = false;          // decompressor created and decompression started
  bool cmyk = false;             // four samples per pixel, converted while copying
  JDIMENSION width = 0;
  JDIMENSION height = 0;
  JpegRowSink sink;
};

// One load at a time per thread: threads may load pictures side by side.
thread_local JpegReadState read_state;

// libjpeg's own memory for one picture: the whole-image coefficient arrays of
// progressive and multi-scan files (2 bytes per coefficient) are its only large
// need. 512 MiB covers a 4:2:0 picture of kMaxImagePixels (384 MiB) and a 4:4:4
// one of 89 million pixels; past it libjpeg raises an error instead of taking
// memory the pixels and the bitmap need (see kMaxImagePixels).
constexpr long kMaxJpegWorkingMemory = 512L << 20;

// A file larger than the raw pixels of the largest picture loaded holds no
// picture that could be loaded.
constexpr long kMaxJpegFileBytes = static_cast<long>(3 * kMaxImagePixels);

// Bytes read from the file at a time. The file is not read whole into memory:
// each fresh page of such a copy costs a page fault, more than the reads.
constexpr std::size_t kSourceBufferBytes = 32 << 10;

// libjpeg's source over the open file. When the file ends before libjpeg is
// done, it gets a premature-end warning and an end-of-image marker, as often
// as it asks, so a cut-off file decodes to its end.
struct JpegFileSource {
  jpeg_source_mgr pub;  // first, so libjpeg's pointer to it is a pointer to the whole
  std::FILE* file;
  JOCTET* buffer;  // kSourceBufferBytes, from the decompressor's permanent pool
  JOCTET end_marker[2];
  bool at_end;
};

[[noreturn]] void JumpToRecoveryPoint(j_common_ptr common) {
  std::longjmp(reinterpret_cast<JpegErrorManager*>(common->err)->recovery, 1);
}

// Warnings (corrupt data, premature end) are counted by libjpeg and never shown.
void DiscardMessage(j_common_ptr) {}

void ReleaseJpegState() {
  // Only a decompressor that was made: where libjpeg is opened on first use,
  // a call would open it for every picture probed, PNG ones among them.
  if (read_state.decompressor.mem) jpeg_destroy_decompress(&read_state.decompressor);
  read_state = JpegReadState{};
}

JpegFileSource* FileSourceOf(j_decompress_ptr decompressor) {
  return reinterpret_cast<JpegFileSource*>(decompressor->src);
}

void InitSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr decompressor) {
  JpegFileSource* source = FileSourceOf(decompressor);
  const std::size_t read = source->at_end ? 0 : std::fread(source->buffer, 1, kSourceBufferBytes, source->file);
  if (read > 0) {
    source->pub.next_input_byte = source->buffer;
    source->pub.bytes_in_buffer = read;
  } else {
    // Also a file that shrank since its size was taken, or a read error.
    source->at_end = true;
    WARNMS(decompressor, JWRN_JPEG_EOF);
    source->pub.next_input_byte = source->end_marker;
    source->pub.bytes_in_buffer = sizeof source->end_marker;
  }
  return TRUE;
}

void SkipInputData(j_decompress_ptr decompressor, long count) {
  if (count <= 0) return;
  JpegFileSource* source = FileSourceOf(decompressor);
  std::size_t remaining = static_cast<std::size_t>(count);
  while (remaining > source->pub.bytes_in_buffer) {
    remaining -= source->pub.bytes_in_buffer;
    FillInputBuffer(decompressor);
  }
  source->pub.next_input_byte += remaining;
  source->pub.bytes_in_buffer -= remaining;
}

void TermSource(j_decompress_ptr) {}

void InstallJpegFileSource(j_decompress_ptr decompressor, std::FILE* file) {
  const auto pool = [decompressor](std::size_t bytes) {
    return (*decompressor->mem->alloc_small)(reinterpret_cast<j_common_ptr>(decompressor), JPOOL_PERMANENT, bytes);
  };
  auto* source = static_cast<JpegFileSource*>(pool(sizeof(JpegFileSource)));
  source->pub.init_source = InitSource;
  source->pub.fill_input_buffer = FillInputBuffer;
  source->pub.skip_input_data = SkipInputData;
  source->pub.resync_to_restart = jpeg_resync_to_restart;
  source->pub.term_source = TermSource;
  source->pub.next_input_byte = nullptr;
  source->pub.bytes_in_buffer = 0;
  source->file = file;
  source->buffer = static_cast<JOCTET*>(pool(kSourceBufferBytes));
  source->end_marker[0] = 0xFF;
  source->end_marker[1] = static_cast<JOCTET>(JPEG_EOI);
  source->at_end = false;
  decompressor->src = &source->pub;
}

// Three samples per pixel (blue, green, red: the buffer's own order), or
// four (CMYK, YCCK converted to CMYK by libjpeg); anything else has no
// sensible colors.
bool HasUsableOutput(const jpeg_decompress_struct& decompressor) {
  if (decompressor.output_components == 3) return decompressor.out_color_space == JCS_EXT_BGR;
  return decompressor.output_components == 4 && decompressor.out_color_space == JCS_CMYK;
}

bool ProbeJpegFile(std::FILE* file, const DecodeReduction& reduction) {
  ReleaseJpegState();
  if (std::fseek(file, 0, SEEK_END) != 0) return false;
  const long file_size = std::ftell(file);
  if (file_size < 2 || file_size > kMaxJpegFileBytes || std::fseek(file, 0, SEEK_SET) != 0) return false;
  JOCTET marker[2];
  if (std::fread(marker, 1, sizeof marker, file) != sizeof marker) return false;
  if (marker[0] != 0xFF || marker[1] != 0xD8 || std::fseek(file, 0, SEEK_SET) != 0) return false;

  jpeg_decompress_struct& decompressor = read_state.decompressor;
  decompressor.err = jpeg_std_error(&read_state.errors.pub);
  read_state.errors.pub.error_exit = JumpToRecoveryPoint;
  read_state.errors.pub.output_message = DiscardMessage;
  if (setjmp(read_state.errors.recovery)) {
    ReleaseJpegState();
    return false;
  }
  jpeg_create_decompress(&decompressor);
  decompressor.mem->max_memory_to_use = kMaxJpegWorkingMemory;
  InstallJpegFileSource(&decompressor, file);
  jpeg_read_header(&decompressor, TRUE);

  decompressor.dct_method = JDCT_ISLOW;
  // The library writes the buffer's byte order itself: no pass over the pixels to swap them.
  if (decompressor.out_color_space == JCS_RGB || decompressor.jpeg_color_space == JCS_GRAYSCALE) {
    decompressor.out_color_space = JCS_EXT_BGR;
  }
  if (reduction) {
    const unsigned divisor = reduction(decompressor.image_width, decompressor.image_height);
    if (divisor == 2 || divisor == 4 || divisor == 8) {
      decompressor.scale_num = 1;
      decompressor.scale_denom = divisor;
    }
  }
  jpeg_calc_output_dimensions(&decompressor);
  // A picture too large to load is refused before decompression starts and
  // allocates for it.
  if (!HasUsableOutput(decompressor) ||
      !PixelBufferSize(decompressor.output_width, decompressor.output_height)) {
    ReleaseJpegState();
    return false;
  }
  read_state.cmyk = decompressor.output_components == 4;
  // One row, rounded up to a multiple of 4 samples.
  const JDIMENSION row_samples = (decompressor.output_width * decompressor.output_components + 3u) & ~3u;
  read_state.sink.samples = (*decompressor.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&decompressor),
                                                              JPOOL_IMAGE, row_samples, 1);
  jpeg_start_decompress(&decompressor);
  read_state.started = true;
  read_state.width = decompressor.output_width;
  read_state.height = decompressor.output_height;
  return true;
}

// Inverted CMYK: each stored sample is 255 minus the ink, so a color is its
// sample scaled by the stored black, rounded to nearest.
std::uint8_t InkToColor(unsigned sample, unsigned black) {
  return static_cast<std::uint8_t>((sample * black + 127u) / 255u);
}

void CopyCmykRow(const JSAMPLE* samples, std::uint8_t* target, JDIMENSION width) {
  for (JDIMENSION x = 0; x < width; ++x, samples += 4, target += 3) {
    const unsigned black = samples[3];
    target[0] = InkToColor(samples[2], black);
    target[1] = InkToColor(samples[1], black);
    target[2] = InkToColor(samples[0], black);
  }
}

bool DecodeJpegRowBands(const RowBand& band) {
  if (!read_state.started) return true;
  read_state.sink.rows_done = 0;
  if (setjmp(read_state.errors.recovery)) {
    // The rows copied so far stay.
    FinishRowBand(band, read_state.sink.rows_done);
    ReleaseJpegState();
    return true;
  }
  jpeg_decompress_struct& decompressor = read_state.decompressor;
  JpegRowSink& sink = read_state.sink;
  while (sink.rows_done < read_state.height) {
    std::uint8_t* target = BandRow(band, sink.rows_done);
    if (read_state.cmyk) {
      if (jpeg_read_scanlines(&decompressor, sink.samples, 1) != 1) break;
      CopyCmykRow(sink.samples[0], target, read_state.width);
    } else {
      JSAMPROW row = target;
      if (jpeg_read_scanlines(&decompressor, &row, 1) != 1) break;
    }
    CompleteBandRow(band, ++sink.rows_done);
  }
  // Every row is delivered before the rest of the data is read, which may
  // still fail.
  FinishRowBand(band, sink.rows_done);
  sink.rows_done = 0;
  jpeg_finish_decompress(&decompressor);
  ReleaseJpegState();
  return true;
}

void DecodeJpegRows(std::uint8_t* buffer, std::size_t stride) {
  DecodeJpegRowBands(RowBand{buffer, stride, read_state.height, {}});
}

std::uint32_t JpegWidth() { return read_state.width; }
std::uint32_t JpegHeight() { return read_state.height; }

const ImageDecoder kJpegDecoder{ProbeJpegFile,    DecodeJpegRows,   JpegWidth,
                                JpegHeight,       ReleaseJpegState, DecodeJpegRowBands};

}  // namespace

void RegisterJpegDecoder() { RegisterImageDecoder(kJpegDecoder); }
