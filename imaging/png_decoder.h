#pragma once
// The PNG decoder over libpng. Registered second at start-up, after JPEG.

// Registers the decoder; calling it again while it is registered does nothing.
void RegisterPngDecoder();
