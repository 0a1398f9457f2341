#pragma once
#include <string>

// Loads the picture as the application does and prints: the per-pixel
// conversion against the fast path (same text checked), where the fast
// path's time goes, the matchers on the picture's cells and on random cells,
// the preview both ways (same pixels checked) and, with a window, the share
// of the conversion taken by the progress updates. Returns 0 when every
// comparison agreed.
int RunConversionBench(const std::string& picture_path, bool with_window);
