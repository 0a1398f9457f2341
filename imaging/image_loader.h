#pragma once
// Puts the picture of a file into an image slot, recognised by content:
// Windows bitmap files go to the system bitmap loader only, anything else to
// the system icon loader and then to the registered decoders in order.
#include "imaging/decode_reduction.h"
#include "imaging/drawing.h"

// The slot becomes the current image and loses what it held before the file is
// even opened. Returns the new handle (an HBITMAP, or an HICON for an icon
// file), or null with the slot left empty. Shows nothing. `reduction` lets a
// decoder that can decode the picture smaller (the console program's sizes).
ImageHandle LoadImageFile(int slot, const char* path, const DecodeReduction& reduction = {});
