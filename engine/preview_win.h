#pragma once
// The black-and-white preview: the source picture scaled into the 285 x 273
// preview picture and thresholded there. Win32 only.

// Thresholds the picture in `slot` in place: pure black where r + g + b is at
// most `threshold`, pure white elsewhere. Bulk reads and writes of whole
// bands. Afterwards the slot is the current image and no drawing is active.
void RenderBlackWhite(int slot, int threshold);

// Draws the source picture scaled into the preview picture and thresholds
// it. Needs a picture in the source slot and the preview slot.
void RenderPreview(int threshold);
