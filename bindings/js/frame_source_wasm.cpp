// The JavaScript package reads no moving pictures from files: the browser's
// own decoders hand frames over as pixels.
#include "imaging/frame_source.h"

bool ReadsMovingPictures() { return false; }

bool IsMovingPicture(const std::string&) { return false; }

std::unique_ptr<FrameSource> OpenFrames(const std::string&, std::string& error) {
  error = "this build does not read moving pictures";
  return nullptr;
}
