#pragma once
// Opening a loaded picture for a conversion, and ending the decoder's load
// on every way out.
#include <memory>

#include "imaging/decode_reduction.h"
#include "imaging/decoder_registry.h"
#include "imaging/picture_source.h"
#include "imaging/project_decoders.h"
#include "lib/library_objects.h"

// The picture's file or bytes, opened as a conversion of this reduction
// reads it; null when nothing can be loaded. Registers the decoders first,
// once in the process.
std::unique_ptr<PictureSource> OpenLoadedPicture(const gw_picture& picture, const DecodeReduction& reduction);

// The calling thread's decoder load given up when it was not read to its
// end (a picture opened for its size, a failed or cancelled conversion), so
// that no decoder keeps a stream over bytes about to be freed.
struct DecoderLoadEnd {
  DecoderLoadEnd() = default;
  DecoderLoadEnd(const DecoderLoadEnd&) = delete;
  DecoderLoadEnd& operator=(const DecoderLoadEnd&) = delete;
  ~DecoderLoadEnd() { AbandonImageDecoder(); }
};
