#pragma once
// Resizes made by plain calls of the resampling library, with the filters the
// conversion uses (box to shrink, Catmull-Rom to enlarge, clamped edges,
// components as linear bytes): the references StreamingResampler
// (engine/resampling.h) is held to.
#include <vector>

#include "imaging/color.h"

// The whole picture in one call. Every side must be at least 1 (else
// std::invalid_argument).
std::vector<ColorRef> ResizePicture(const ColorRef* pixels, int source_width, int source_height, int target_width,
                                    int target_height);

// One call for each band of kResamplingBandRows target rows, over the source rows the band
// reaches (its filter's radius and one row more either side) with the band's
// vertical offset: what the streaming resampler must give, byte for byte.
std::vector<ColorRef> ResizePictureInLibraryBands(const ColorRef* pixels, int source_width, int source_height,
                                                  int target_width, int target_height);
