#pragma once
// The picture the project's decoders (decoder_registry.h) took, its rows
// streamed band by band so a large picture is never held whole: what the
// native build and the WebAssembly library open such a picture as.
#include <memory>

#include "imaging/picture_source.h"

// The picture the calling thread's current decoder took.
std::unique_ptr<PictureSource> CurrentDecoderPicture();
