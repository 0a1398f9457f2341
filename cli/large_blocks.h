#pragma once
// Where the few large blocks of a conversion come from: above all the JPEG
// decoder's coefficients of the whole picture, which libjpeg keeps for
// progressive and multi-scan files (3 bytes a pixel for 4:2:0: 36 MB for 12
// megapixels). Called once at start-up, before any other thread.
void PrepareForLargeBlocks();
