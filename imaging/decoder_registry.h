#pragma once
// The process-wide list of picture decoders, probed in the order they were
// registered (filled at start-up), and each thread's load in progress.
#include <cstddef>
#include <cstdint>

#include "imaging/file_handle.h"
#include "imaging/image_decoder.h"

inline constexpr int MAX_IMAGE_DECODERS = 100;

// Empties the list. A load still in progress is given up first.
void ResetImageDecoders();

// Appends a decoder. A decoder already in the list, or a full list, is left
// as it is (false).
bool RegisterImageDecoder(const ImageDecoder& decoder);

int RegisteredImageDecoderCount();
// Null when index is out of range.
const ImageDecoder* RegisteredImageDecoder(int index);

// Opens the file and offers it to each decoder from the start of the stream.
// True when one took it: it becomes the current decoder and the stream stays
// open for RunImageDecoderInBands (or AbandonImageDecoder). `reduction` may
// let the decoder decode the picture smaller.
bool FindImageDecoder(const char* path, const DecodeReduction& reduction = {});
// The same for a stream already open ("rb"; a file's bytes in memory, say),
// which is closed when the load ends or no decoder takes it.
bool FindImageDecoderIn(FileHandle file, const DecodeReduction& reduction = {});

// The decoder that took the file of the load in progress; null when none did.
const ImageDecoder* CurrentImageDecoder();

// Runs the current decoder's DecodeRowBands, then closes the stream. False
// when the decoder could not get the memory it needed; true otherwise, also
// when no decoder is current (nothing is delivered).
bool RunImageDecoderInBands(const RowBand& band);

// Ends the load in progress after its decoder has decoded (and so released
// its state): the stream is closed, no decoder is current.
void EndImageDecoderLoad();

// Gives up the load in progress: the current decoder releases its state and
// the stream is closed. Does nothing when no load is in progress.
void AbandonImageDecoder();
