#pragma once
// The record every picture decoder fills in. One decoder handles one load at a
// time; its state lives from a successful ProbeFile until DecodeRows (or
// ReleaseState) has run.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "imaging/decode_reduction.h"
#include "imaging/row_band.h"

struct ImageDecoder {
  // Looks at the stream (opened "rb", positioned at its first byte). True when
  // the decoder takes the file; it then keeps what it needs until DecodeRows.
  // False leaves nothing allocated. A decoder that can decode smaller asks
  // `reduction` (when set) for the divisor; the decoded size reports the result.
  bool (*ProbeFile)(std::FILE* file, const DecodeReduction& reduction);
  // Writes the taken picture as blue, green, red rows `stride` bytes apart,
  // top row first, then releases everything kept since ProbeFile. Damage in
  // the pixel data ends it early; the rows written so far stay.
  void (*DecodeRows)(std::uint8_t* buffer, std::size_t stride);
  // Size of the picture taken by the last successful ProbeFile.
  std::uint32_t (*DecodedWidth)();
  std::uint32_t (*DecodedHeight)();
  // Releases what a successful ProbeFile kept, for a load given up before
  // DecodeRows (no memory for the pixels). Does nothing when nothing is kept.
  void (*ReleaseState)();
  // DecodeRows through a band: each band is delivered as soon as it is full,
  // top first. Damage ends it early: what was decoded is delivered; rows that
  // were never reached may not be (DecodeRows leaves them white). False only
  // when memory for decoding could not be had (nothing delivered). The state
  // is released either way.
  bool (*DecodeRowBands)(const RowBand& band);
};
