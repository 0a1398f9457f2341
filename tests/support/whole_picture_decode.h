#pragma once
// A whole picture decoded into one buffer, the way tests read a file's pixels
// to compare them. The product decodes through bands
// (RunImageDecoderInBands in imaging/decoder_registry.h).
#include <cstddef>
#include <cstdint>

// Runs the current decoder's DecodeRows, then closes the stream. Does nothing
// but close it when no decoder is current.
void RunImageDecoder(std::uint8_t* buffer, std::size_t stride);
