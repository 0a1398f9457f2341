// libFuzzer target: moving pictures natively: the animation headers read
// before any library sees the file (GIF blocks, PNG chunks, WebP chunks),
// then the frame source over FFmpeg's libraries and libwebpdemux, a few
// frames read. The libraries are not instrumented: the fuzzer is guided by
// our code only, and a fault inside them still shows.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>

#include "imaging/animation_header.h"
#include "imaging/frame_source.h"
#include "tests/fuzz/decoder_fuzz_target.h"

namespace {

const std::string& InputPath() {
  static const std::string path = "/tmp/gw-fuzz-frames-" + std::to_string(getpid());
  return path;
}

// Enough frames to pass disposal and blending from one to the next.
constexpr int kFramesRead = 8;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ReadFileBytes read_input = [&](std::uint64_t offset, std::span<std::uint8_t> out) {
    if (offset > size || out.size() > size - offset) return false;
    if (!out.empty()) std::memcpy(out.data(), data + offset, out.size());
    return true;
  };
  const std::optional<AnimationHeader> header = ReadAnimationHeader(read_input);
  // Large frames only slow the fuzzer down; the limit itself is checked
  // from the header whatever the size.
  if (header && std::uint64_t{header->width} * header->height > kMaxFuzzPixels) return 0;
  {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(InputPath().c_str(), "wb"), std::fclose);
    if (!file || std::fwrite(data, 1, size, file.get()) != size) return 0;
  }
  (void)IsMovingPicture(InputPath());
  std::string error;
  std::unique_ptr<FrameSource> frames = OpenFrames(InputPath(), error);
  if (!frames) {
    if (error.empty() || error.find('\n') != std::string::npos) std::abort();  // one line, always
    return 0;
  }
  if (std::uint64_t(frames->width()) * std::uint64_t(frames->height()) > kMaxFuzzPixels) return 0;
  MovingFrame frame;
  double last_time = -1;
  for (int i = 0; i < kFramesRead && frames->Next(frame, error); ++i) {
    if (static_cast<int>(frame.pixels.width()) != frames->width() ||
        static_cast<int>(frame.pixels.height()) != frames->height() || frame.time < last_time || frame.duration < 0) {
      std::abort();  // every frame whole, in time order
    }
    last_time = frame.time;
    volatile std::uint8_t last = frame.pixels.data()[frame.pixels.stride() * frame.pixels.height() - 1];
    (void)last;
  }
  return 0;
}
