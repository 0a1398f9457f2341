#pragma once
// The project's own picture decoders in the order they are probed: JPEG
// first, then PNG. The programs register them at start-up; a library does
// once, from whichever thread comes first.
void RegisterProjectDecoders();
