// The package's pictures in WebAssembly: PNG and JPEG bytes read by the
// project's decoders; there is no file system to open a path in.
#include <cstdio>

#include "imaging/decoder_picture.h"
#include "imaging/decoder_registry.h"
#include "imaging/file_handle.h"
#include "imaging/picture_source.h"

std::unique_ptr<PictureSource> OpenPictureBytes(std::span<const std::uint8_t> bytes, const DecodeReduction& reduction) {
  if (bytes.empty()) return nullptr;  // fmemopen needs at least one byte
  FileHandle stream(fmemopen(const_cast<std::uint8_t*>(bytes.data()), bytes.size(), "rb"));
  if (!FindImageDecoderIn(std::move(stream), reduction)) return nullptr;
  return CurrentDecoderPicture();
}

std::unique_ptr<PictureSource> OpenPicture(const std::string&, const DecodeReduction&) { return nullptr; }
