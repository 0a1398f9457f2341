#include "cli/window_preview.h"

std::optional<std::vector<ColorRef>> WindowPreview(PictureSource& /*picture*/, int /*threshold*/) {
  return std::nullopt;
}
