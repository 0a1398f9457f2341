#pragma once
// A picture as the conversion pipeline reads it: its size, and its colors
// handed over top to bottom in bands. Platform twins open it: the Windows
// build (picture_source_win.cpp) loads it as the application does, into the
// source image slot; the native build (picture_source_linux.cpp) decodes it
// straight from the file.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "imaging/color.h"
#include "imaging/decode_reduction.h"

// Takes rows [first_row, first_row + rows), `width` colors each, top first.
using RowsTaker = std::function<void(int first_row, int rows, const ColorRef* pixels)>;
// The same rows as blue, green, red bytes, `stride` bytes from row to row.
using BgrRowsTaker = std::function<void(int first_row, int rows, const std::uint8_t* pixels, std::size_t stride)>;

class PictureSource {
 public:
  virtual ~PictureSource() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
  // Hands every row over once, in order; rows a damaged file never reached
  // come out white, as in the application. Call it once. False when the
  // pixels could not be had (some rows may have been handed over).
  virtual bool ReadRows(const RowsTaker& take) = 0;
  // A source whose pixels are decoded as blue, green, red bytes can hand them
  // over so, sparing the pass that makes colors of them: then HasBgrRows is
  // true and ReadBgrRows reads as ReadRows does.
  virtual bool HasBgrRows() const { return false; }
  virtual bool ReadBgrRows(const BgrRowsTaker&) { return false; }
};

// The picture in `path`, recognised by content; null when the file holds no
// picture that can be loaded. One open picture per thread at a time; the
// Windows build holds one in the process, and a thread opening another waits
// until the open one is destroyed.
std::unique_ptr<PictureSource> OpenPicture(const std::string& path, const DecodeReduction& reduction = {});

// A picture file's bytes in memory, read by the project's decoders (PNG and
// JPEG: the other formats are read from files). The bytes must outlive the
// source. Null when no decoder takes them; always null in the Windows build,
// which loads pictures through its image slots from files only.
std::unique_ptr<PictureSource> OpenPictureBytes(std::span<const std::uint8_t> bytes,
                                                const DecodeReduction& reduction = {});
