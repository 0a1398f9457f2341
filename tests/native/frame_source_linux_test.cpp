// Moving pictures read natively: frames whole, with their times and the
// file's loop count, from clips the tests make (a GIF built byte by byte,
// the rest by the ffmpeg program), and bad files refused in one line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "decoder_test_support.h"
#include "imaging/animation_header.h"
#include "imaging/frame_source.h"

namespace {

// A GIF of 4 x 4 pixels from a palette of white, red, blue and green.
// Each image is coded with a clear code before every pixel, so that the
// codes stay 3 bits wide: no compressor needed.
class GifBuilder {
 public:
  GifBuilder(int width = 4, int height = 4) {
    Add("GIF89a");
    Add16(width);
    Add16(height);
    bytes_.insert(bytes_.end(), {0x81, 0, 0});  // a global table of 4 colors
    bytes_.insert(bytes_.end(), {255, 255, 255, 255, 0, 0, 0, 0, 255, 0, 255, 0});
  }
  GifBuilder& Loop(int loops) {
    bytes_.insert(bytes_.end(), {0x21, 0xFF, 11});
    Add("NETSCAPE2.0");
    bytes_.insert(bytes_.end(), {3, 1});
    Add16(loops);
    bytes_.push_back(0);
    return *this;
  }
  // `disposal` 1 keeps the frame under the next; `transparent` an index, or -1.
  GifBuilder& Frame(int delay_hundredths, int disposal, int transparent, int x, int y, int w, int h,
                    const std::vector<std::uint8_t>& indices) {
    bytes_.insert(bytes_.end(), {0x21, 0xF9, 4, static_cast<std::uint8_t>(disposal << 2 | (transparent >= 0 ? 1 : 0))});
    Add16(delay_hundredths);
    bytes_.insert(bytes_.end(), {static_cast<std::uint8_t>(transparent >= 0 ? transparent : 0), 0, 0x2C});
    Add16(x);
    Add16(y);
    Add16(w);
    Add16(h);
    bytes_.insert(bytes_.end(), {0, 2});  // no local table; LZW minimum code size 2
    std::vector<std::uint8_t> codes;
    std::uint32_t bits = 0;
    int count = 0;
    const auto put = [&](std::uint32_t code) {
      bits |= code << count;
      count += 3;
      while (count >= 8) {
        codes.push_back(static_cast<std::uint8_t>(bits));
        bits >>= 8;
        count -= 8;
      }
    };
    for (const std::uint8_t index : indices) {
      put(4);  // clear
      put(index);
    }
    put(5);  // end
    if (count > 0) codes.push_back(static_cast<std::uint8_t>(bits));
    for (std::size_t at = 0; at < codes.size(); at += 255) {
      const std::size_t n = std::min<std::size_t>(255, codes.size() - at);
      bytes_.push_back(static_cast<std::uint8_t>(n));
      bytes_.insert(bytes_.end(), codes.begin() + static_cast<std::ptrdiff_t>(at),
                    codes.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    bytes_.push_back(0);
    return *this;
  }
  Bytes Done() {
    Bytes done = bytes_;
    done.push_back(0x3B);
    return done;
  }

 private:
  void Add(const char* text) { bytes_.insert(bytes_.end(), text, text + std::strlen(text)); }
  void Add16(int value) { bytes_.insert(bytes_.end(), {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)}); }
  Bytes bytes_;
};

constexpr std::uint8_t W = 0, R = 1, B = 2, G = 3;

struct Bgr {
  int b, g, r;
  bool operator==(const Bgr&) const = default;
};
Bgr PixelAt(const PixelBuffer& pixels, int x, int y) {
  const std::uint8_t* p = pixels.data() + y * pixels.stride() + x * 3;
  return {p[0], p[1], p[2]};
}
constexpr Bgr kWhite{255, 255, 255}, kRed{0, 0, 255}, kBlue{255, 0, 0}, kGreen{0, 255, 0};

std::vector<MovingFrame> ReadAll(FrameSource& frames, std::string& error) {
  std::vector<MovingFrame> all;
  MovingFrame frame;
  while (frames.Next(frame, error)) {
    auto copy = PixelBuffer::Allocate(frame.pixels.width(), frame.pixels.height());
    std::memcpy(copy->data(), frame.pixels.data(), frame.pixels.size());
    all.push_back({std::move(*copy), frame.time, frame.duration, frame.index});
  }
  return all;
}

class FrameSourceTest : public ::testing::Test {
 protected:
  // Runs an ffmpeg command line (its arguments after the program's name) making `name`.
  std::string Make(const std::string& name, const std::string& arguments) {
    const std::string path = (scratch_.path() / name).string();
    const std::string command = "ffmpeg -nostdin -v error -y " + arguments + " '" + path + "' 2>&1";
    if (std::system(command.c_str()) != 0) ADD_FAILURE() << "cannot make " << name << ": " << command;
    return path;
  }
  void SetUp() override {
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ffmpeg";
  }
  ScratchDirectory scratch_;
};

// The disposal keeps the last frame under a partial one, a transparent
// pixel shows what lies under it (white on the first frame, as stills), and
// delays of 0 and 10 ms play at 100 ms.
TEST_F(FrameSourceTest, GifFramesWholeWithBrowserDelays) {
  const Bytes gif = GifBuilder()
                        .Loop(2)
                        .Frame(0, 1, W, 0, 0, 4, 4, {R, R, R, R, R, R, R, R, R, R, R, R, R, R, R, W})
                        .Frame(5, 1, -1, 1, 1, 2, 2, {B, B, B, B})
                        .Frame(1, 1, R, 0, 0, 2, 2, {G, R, R, G})
                        .Done();
  const std::string path = scratch_.Write("disposal.gif", gif);
  EXPECT_TRUE(IsMovingPicture(path));
  std::string error;
  std::unique_ptr<FrameSource> frames = OpenFrames(path, error);
  ASSERT_TRUE(frames) << error;
  EXPECT_EQ(frames->LoopCount(), 3);  // shown once, then looped twice
  std::vector<MovingFrame> all = ReadAll(*frames, error);
  ASSERT_EQ(all.size(), 3u) << error;
  EXPECT_EQ(error, "");
  const double times[] = {0, 0.1, 0.15}, durations[] = {0.1, 0.05, 0.1};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(all[i].time, times[i], 1e-6) << i;
    EXPECT_NEAR(all[i].duration, durations[i], 1e-6) << i;
    EXPECT_EQ(all[i].index, i);
  }
  EXPECT_EQ(PixelAt(all[0].pixels, 3, 3), kWhite);
  EXPECT_EQ(PixelAt(all[1].pixels, 0, 0), kRed);
  EXPECT_EQ(PixelAt(all[1].pixels, 2, 2), kBlue);
  EXPECT_EQ(PixelAt(all[2].pixels, 0, 0), kGreen);
  EXPECT_EQ(PixelAt(all[2].pixels, 1, 0), kRed);  // transparent: the red under it
  EXPECT_EQ(PixelAt(all[2].pixels, 1, 1), kGreen);
  EXPECT_EQ(PixelAt(all[2].pixels, 2, 1), kBlue);
  // Back to the start: the same first frame again.
  ASSERT_TRUE(frames->Seek(0, error)) << error;
  MovingFrame again;
  ASSERT_TRUE(frames->Next(again, error));
  EXPECT_EQ(again.index, 0);
  EXPECT_EQ(PixelAt(again.pixels, 0, 0), kRed);
}

// Still pictures keep their decoders: a one-frame GIF and a PNG, a JPEG.
TEST_F(FrameSourceTest, StillsDoNotMove) {
  const std::string one = scratch_.Write("one.gif", GifBuilder().Frame(0, 0, -1, 0, 0, 1, 1, {R}).Done());
  EXPECT_FALSE(IsMovingPicture(one));
  EXPECT_FALSE(IsMovingPicture(Make("still.png", "-f lavfi -i testsrc=size=32x24 -frames:v 1")));
  EXPECT_FALSE(IsMovingPicture(Make("still.jpg", "-f lavfi -i testsrc=size=32x24 -frames:v 1")));
  EXPECT_FALSE(IsMovingPicture(Make("still.webp", "-f lavfi -i testsrc=size=32x24 -frames:v 1 -c:v libwebp")));
}

// Each kind of file: its frames' count, size and times, and its loop count.
TEST_F(FrameSourceTest, ReadsEachKind) {
  const struct {
    const char* name;
    const char* arguments;
    int frames;
    double period;
    int loops;
  } cases[] = {
      {"h264.mp4", "-f lavfi -i testsrc2=size=64x48:rate=10:duration=1 -c:v libx264 -pix_fmt yuv420p", 10, 0.1, 1},
      {"vp9.webm", "-f lavfi -i testsrc2=size=64x48:rate=10:duration=1 -c:v libvpx-vp9 -deadline realtime", 10, 0.1, 1},
      {"theora.ogv", "-f lavfi -i testsrc2=size=64x48:rate=10:duration=1 -c:v libtheora", 10, 0.1, 1},
      {"clip.apng", "-f lavfi -i testsrc2=size=64x48:rate=5:duration=1 -plays 2 -f apng", 5, 0.2, 2},
      {"clip.gif", "-f lavfi -i testsrc2=size=64x48:rate=5:duration=1 -loop 0", 5, 0.2, 0},
      {"anim.webp", "-f lavfi -i testsrc2=size=64x48:rate=5:duration=1 -c:v libwebp_anim -loop 4", 5, 0.2, 4},
  };
  for (const auto& c : cases) {
    const std::string path = Make(c.name, c.arguments);
    EXPECT_TRUE(IsMovingPicture(path)) << c.name;
    std::string error;
    std::unique_ptr<FrameSource> frames = OpenFrames(path, error);
    ASSERT_TRUE(frames) << c.name << ": " << error;
    EXPECT_EQ(frames->width(), 64) << c.name;
    EXPECT_EQ(frames->height(), 48) << c.name;
    EXPECT_EQ(frames->LoopCount(), c.loops) << c.name;
    const std::vector<MovingFrame> all = ReadAll(*frames, error);
    EXPECT_EQ(error, "") << c.name;
    ASSERT_EQ(static_cast<int>(all.size()), c.frames) << c.name;
    for (int i = 0; i < c.frames; ++i) {
      EXPECT_NEAR(all[i].time, i * c.period, 1e-3) << c.name << " frame " << i;
      EXPECT_NEAR(all[i].duration, c.period, 1e-3) << c.name << " frame " << i;
    }
    // testsrc2's frames differ from one another.
    EXPECT_NE(std::memcmp(all[0].pixels.data(), all[1].pixels.data(), all[0].pixels.size()), 0) << c.name;
  }
}

// Bad files: one line each, and the frames before a failure kept.
TEST_F(FrameSourceTest, BadFilesOneLine) {
  const std::string mp4 = Make("whole.mp4", "-f lavfi -i testsrc2=size=64x48:rate=10:duration=1 -c:v libx264");
  Bytes whole;
  {
    std::ifstream in(mp4, std::ios::binary);
    whole.assign(std::istreambuf_iterator<char>(in), {});
  }
  const Bytes truncated(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2));
  Bytes huge = GifBuilder(65535, 65535).Frame(0, 0, -1, 0, 0, 1, 1, {R}).Frame(0, 0, -1, 0, 0, 1, 1, {B}).Done();
  const struct {
    const char* name;
    std::string path;
    const char* says;
  } cases[] = {
      {"truncated", scratch_.Write("truncated.mp4", truncated), "truncated.mp4"},
      {"audio only", Make("sound.wav", "-f lavfi -i sine=duration=0.2"), "no video stream"},
      {"unknown container", scratch_.Write("noise.bin", Bytes(4096, 0x5A)), "cannot read noise.bin"},
      {"65535 x 65535 screen", scratch_.Write("huge.gif", huge), "too large (65535 x 65535)"},
  };
  for (const auto& c : cases) {
    std::string error;
    std::unique_ptr<FrameSource> frames = OpenFrames(c.path, error);
    if (frames) ReadAll(*frames, error);
    EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << c.name;
  }
  EXPECT_FALSE(IsMovingPicture(cases[1].path));
  EXPECT_FALSE(IsMovingPicture(cases[2].path));
}

// Ten thousand one-pixel frames go by one at a time.
TEST_F(FrameSourceTest, ManyTinyFrames) {
  GifBuilder builder(1, 1);
  for (int i = 0; i < 10000; ++i) builder.Frame(2, 1, -1, 0, 0, 1, 1, {static_cast<std::uint8_t>(i % 4)});
  const std::string path = scratch_.Write("tiny.gif", builder.Done());
  std::string error;
  std::unique_ptr<FrameSource> frames = OpenFrames(path, error);
  ASSERT_TRUE(frames) << error;
  MovingFrame frame;
  long long count = 0;
  while (frames->Next(frame, error)) ++count;
  EXPECT_EQ(error, "");
  EXPECT_EQ(count, 10000);
  EXPECT_NEAR(frame.time, 9999 * 0.02, 1e-6);
}

TEST(AnimationHeader, GifDelaysAsBrowsersShowThem) {
  const struct {
    double file, shown;
  } cases[] = {{0, 0.1}, {0.01, 0.1}, {0.02, 0.02}, {0.5, 0.5}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(ShownGifDelay(c.file), c.shown) << c.file;
}

}  // namespace
