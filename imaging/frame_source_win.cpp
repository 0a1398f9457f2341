// The Windows build reads no moving pictures: an animated GIF is converted
// as its first frame by the still loaders.
#include "imaging/frame_source.h"

bool IsMovingPicture(const std::string&) { return false; }

std::unique_ptr<FrameSource> OpenFrames(const std::string&, std::string& error) {
  error = "this build does not read moving pictures";
  return nullptr;
}
