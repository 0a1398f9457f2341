#pragma once
// The JPEG decoder over libjpeg. Registered first at start-up, so every file
// that is neither a bitmap nor an icon is offered to it before PNG.

// Registers the decoder; calling it again while it is registered does nothing.
void RegisterJpegDecoder();
