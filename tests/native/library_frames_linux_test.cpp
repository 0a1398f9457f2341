// Moving pictures through the C interface: each frame's art is the still
// conversion of that frame's pixels (the automatic threshold kept from the
// first frame), with its time; the end, bad calls and files, cancelling.
// Clips are made by the ffmpeg program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "decoder_test_support.h"
#include "imaging/frame_source.h"
#include "library_handles.h"

namespace {

// Formats as ANSI text, so that comparing two arts compares colors as well as characters. The
// bytes are copied before they are freed.
std::string Ansi(gw_art* art) {
  gw_bytes bytes{};
  EXPECT_EQ(gw_art_format(art, GW_FORMAT_ANSI, GW_ENCODING_UTF8, GW_NEWLINE_LF, 1, nullptr, &bytes), GW_OK)
      << gw_art_message(art);
  std::string text(reinterpret_cast<const char*>(bytes.data), bytes.size);
  gw_bytes_free(&bytes);
  return text;
}

// Reads back the threshold that the conversion used. Under the automatic setting that is the
// computed value, which the options do not show.
int Threshold(const gw_art* art) {
  int width = 0, height = 0, threshold = 0;
  EXPECT_EQ(gw_art_details(art, &width, &height, &threshold), GW_OK);
  return threshold;
}

class LibraryApiFrames : public ::testing::Test {
 protected:
  // The shell's "command -v" exits with 0 when the program is found. A skip in SetUp keeps the
  // test body from running, so a machine without ffmpeg reports skipped tests and not failed ones.
  void SetUp() override {
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ffmpeg";
  }
  // Runs an ffmpeg command line (its arguments after the program's name) making `name`.
  std::string Make(const std::string& name, const std::string& arguments) {
    const std::string path = (scratch_.path() / name).string();
    // "-nostdin" keeps ffmpeg from reading the test's input and "-y" overwrites without asking, so
    // the run cannot wait for an answer. The quotes keep a path with spaces in one piece.
    const std::string command = "ffmpeg -nostdin -v error -y " + arguments + " '" + path + "' 2>&1";
    // Not fatal, as the function must return a path. The test goes on and fails again when it
    // opens the clip.
    if (std::system(command.c_str()) != 0) ADD_FAILURE() << "cannot make " << name << ": " << command;
    return path;
  }
  ScratchDirectory scratch_;
};

// A clip fading to black: an automatic threshold computed again for each
// frame would fall with it.
constexpr const char* kFading = "-f lavfi -i testsrc2=size=64x48:rate=5:duration=1 -vf fade=out:0:5";

TEST_F(LibraryApiFrames, EachFrameIsItsStillWithTheFirstThresholdKept) {
  // The formats cover the loop counts 0, 1 and 3: the GIF is written to repeat forever, which
  // reads as 0, and the MP4 has no loop setting and plays once. The WebP case uses a fixed
  // threshold, where nothing has to be kept.
  const struct {
    const char* name;
    const char* arguments;
    int threshold;  // GW_THRESHOLD_AUTO or a value
    gw_color_mode color;
    gw_color_cells cells;
    int loops;
  } cases[] = {
      {"fade.gif", "-loop 0", GW_THRESHOLD_AUTO, GW_COLOR_NONE, GW_CELLS_FG, 0},
      {"fade.mp4", "-c:v libx264 -pix_fmt yuv444p", GW_THRESHOLD_AUTO, GW_COLOR_256, GW_CELLS_FG, 1},
      {"fade.webp", "-c:v libwebp_anim -loop 3", 300, GW_COLOR_TRUECOLOR, GW_CELLS_FGBG, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Make(c.name, std::string(kFading) + " " + c.arguments);
    Handles h;
    ASSERT_EQ(gw_options_set_size(h.options, 16, 0, 0), GW_OK);
    ASSERT_EQ(gw_options_set_threshold(h.options, c.threshold), GW_OK);
    ASSERT_EQ(gw_options_set_color(h.options, c.color, c.cells), GW_OK);
    ASSERT_EQ(gw_frames_open(h.frames, path.c_str()), GW_OK) << gw_frames_message(h.frames);
    // The loops start at -1 because 0 is a real answer, the one expected for the GIF.
    int width = 0, height = 0, loops = -1;
    double length = 0;
    ASSERT_EQ(gw_frames_size(h.frames, &width, &height), GW_OK);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);
    ASSERT_EQ(gw_frames_timing(h.frames, &length, &loops), GW_OK);
    EXPECT_EQ(loops, c.loops);

    // The same frames read by the frame source, converted as stills.
    std::string error;
    // A second reader of the same file, advanced in step with h.frames, supplies the pixels, times
    // and durations to compare with.
    const std::unique_ptr<FrameSource> source = OpenFrames(path, error);
    ASSERT_TRUE(source) << error;
    gw_art* still = nullptr;
    ASSERT_EQ(gw_art_new(&still), GW_OK);
    int kept = GW_THRESHOLD_AUTO;
    bool recomputed_differs = false;
    MovingFrame frame;
    int count = 0;
    double time = -1, duration = -1;
    gw_status status;
    // Any status but GW_OK ends the loop, an error as well as the end, so the status is checked
    // after it.
    while ((status = gw_frames_next(h.frames, h.art, h.glyphs, h.options, &time, &duration)) == GW_OK) {
      ASSERT_TRUE(source->Next(frame, error)) << "frame " << count;
      EXPECT_NEAR(time, frame.time, 1e-9);
      EXPECT_NEAR(duration, frame.duration, 1e-9);
      // Converts the current frame as a still, with whatever threshold the options hold at that
      // moment. The frame's pixels are BGR and come with their own stride.
      const auto convert_still = [&] {
        EXPECT_EQ(gw_art_convert_pixels(still, h.glyphs, h.options, frame.pixels.data(), frame.pixels.size(),
                                        static_cast<int>(frame.pixels.width()), static_cast<int>(frame.pixels.height()),
                                        frame.pixels.stride(), GW_PIXELS_BGR),
                  GW_OK)
            << gw_art_message(still);
      };
      if (c.threshold == GW_THRESHOLD_AUTO && count > 0) {
        convert_still();  // its own automatic threshold
        recomputed_differs |= Threshold(still) != kept;
        // The kept value is set just for the still and taken back right after. The next
        // gw_frames_next reads the same options, and with a fixed value left in them it would no
        // longer test the automatic threshold.
        ASSERT_EQ(gw_options_set_threshold(h.options, kept), GW_OK);
        convert_still();
        ASSERT_EQ(gw_options_set_threshold(h.options, GW_THRESHOLD_AUTO), GW_OK);
      } else {
        convert_still();
        // The first frame settles the value that the later ones are held to. In the case with a
        // fixed threshold it is that of the still made with it.
        if (count == 0) kept = Threshold(still);
      }
      EXPECT_EQ(Threshold(h.art), kept) << "frame " << count;
      EXPECT_EQ(Ansi(h.art), Ansi(still)) << "frame " << count;
      ++count;
    }
    gw_art_free(still);
    EXPECT_EQ(status, GW_END) << gw_frames_message(h.frames);
    EXPECT_EQ(count, 5);
    // The other reader must end at the same frame, which shows that none was left out at the end.
    EXPECT_FALSE(source->Next(frame, error));
    if (c.threshold == GW_THRESHOLD_AUTO) EXPECT_TRUE(recomputed_differs) << "the clip shows nothing kept";
    // The end again, and no art left from the last frame.
    EXPECT_EQ(gw_frames_next(h.frames, h.art, h.glyphs, h.options, nullptr, nullptr), GW_END);
    int columns = 0, rows = 0;
    EXPECT_EQ(gw_art_size(h.art, &columns, &rows), GW_ERROR_STATE);
  }
}

TEST_F(LibraryApiFrames, BadCallsAndFilesAreRefused) {
  Handles h;
  const std::string clip = Make("clip.gif", kFading);
  int width = 0, height = 0, loops = 0;
  double length = 0;
  EXPECT_EQ(gw_frames_new(nullptr), GW_ERROR_NULL);
  EXPECT_EQ(gw_frames_open(nullptr, clip.c_str()), GW_ERROR_NULL);
  EXPECT_EQ(gw_frames_size(nullptr, &width, &height), GW_ERROR_NULL);
  EXPECT_EQ(gw_frames_timing(h.frames, nullptr, &loops), GW_ERROR_NULL);
  EXPECT_EQ(gw_frames_next(nullptr, h.art, h.glyphs, h.options, nullptr, nullptr), GW_ERROR_NULL);
  EXPECT_STREQ(gw_frames_message(nullptr), "");
  gw_frames_free(nullptr);

  // Nothing open yet.
  EXPECT_EQ(gw_frames_size(h.frames, &width, &height), GW_ERROR_STATE);
  EXPECT_EQ(gw_frames_timing(h.frames, &length, &loops), GW_ERROR_STATE);
  EXPECT_EQ(gw_frames_next(h.frames, h.art, h.glyphs, h.options, nullptr, nullptr), GW_ERROR_STATE);

  // The first of these files exists but is no media at all, the second is proper media without a
  // picture. Both give the picture status, while a path that cannot be opened gives the file
  // status.
  const std::string text = scratch_.Write("notes.txt", Bytes{'n', 'o', ' ', 'v', 'i', 'd', 'e', 'o', '\n'});
  const std::string sound = Make("tone.wav", "-f lavfi -i sine=duration=0.2");
  const struct {
    const char* path;
    gw_status status;
    const char* in_message;
  } files[] = {
      {nullptr, GW_ERROR_NULL, "no file name"},
      {"", GW_ERROR_FILE, "empty"},
      {"/nonexistent/clip.gif", GW_ERROR_FILE, "/nonexistent/clip.gif"},
      {text.c_str(), GW_ERROR_PICTURE, "notes.txt"},
      {sound.c_str(), GW_ERROR_PICTURE, "tone.wav"},
  };
  for (const auto& f : files) {
    // A null path must not be made into a string, so the trace gets a word in its place.
    SCOPED_TRACE(f.path ? f.path : "null");
    // Each failure closes what was open before.
    ASSERT_EQ(gw_frames_open(h.frames, clip.c_str()), GW_OK) << gw_frames_message(h.frames);
    EXPECT_EQ(gw_frames_open(h.frames, f.path), f.status);
    EXPECT_NE(std::string(gw_frames_message(h.frames)).find(f.in_message), std::string::npos)
        << gw_frames_message(h.frames);
    // The clip was opened with success just before, so the state error shows that the failed open
    // closed it.
    EXPECT_EQ(gw_frames_size(h.frames, &width, &height), GW_ERROR_STATE);
  }

  // The art, glyphs and options a frame needs.
  ASSERT_EQ(gw_frames_open(h.frames, clip.c_str()), GW_OK);
  // The clip is open again here, so these calls are refused for the null argument and not for the
  // state.
  EXPECT_EQ(gw_frames_next(h.frames, nullptr, h.glyphs, h.options, nullptr, nullptr), GW_ERROR_NULL);
  EXPECT_EQ(gw_frames_next(h.frames, h.art, nullptr, h.options, nullptr, nullptr), GW_ERROR_NULL);
  EXPECT_EQ(gw_frames_next(h.frames, h.art, h.glyphs, nullptr, nullptr, nullptr), GW_ERROR_NULL);
  // The message belongs to the last failure, the one with null options, and must name that
  // argument.
  EXPECT_NE(std::string(gw_frames_message(h.frames)).find("options"), std::string::npos);

  // "unknown status" is a fallback text, so these two must have one of their own.
  for (const gw_status status : {GW_END, GW_ERROR_UNSUPPORTED}) {
    EXPECT_STRNE(gw_status_message(status), "unknown status");
  }
}

// A still picture is a moving picture of one frame.
TEST_F(LibraryApiFrames, StillIsOneFrame) {
  Handles h;
  const std::string still = Make("still.png", "-f lavfi -i testsrc=size=32x24 -frames:v 1");
  ASSERT_EQ(gw_frames_open(h.frames, still.c_str()), GW_OK) << gw_frames_message(h.frames);
  int width = 0, height = 0;
  ASSERT_EQ(gw_frames_size(h.frames, &width, &height), GW_OK);
  EXPECT_EQ(width, 32);
  EXPECT_EQ(height, 24);
  // Starts at -1, so the 0 expected below must have been written by the call.
  double time = -1;
  EXPECT_EQ(gw_frames_next(h.frames, h.art, h.glyphs, h.options, &time, nullptr), GW_OK) << gw_frames_message(h.frames);
  EXPECT_EQ(time, 0);
  EXPECT_EQ(gw_frames_next(h.frames, h.art, h.glyphs, h.options, nullptr, nullptr), GW_END);
}

// The counter is read before it rises, so just the first report asks to stop. As it is kept across
// frames, the conversions after it run to their end.
int CancelFirst(void* user, std::int64_t, std::int64_t) {
  int& calls = *static_cast<int*>(user);
  return calls++ == 0 ? 1 : 0;
}

// A cancelled frame is passed over: the next call gives the one after it.
TEST_F(LibraryApiFrames, CancellingPassesOverTheFrame) {
  Handles h;
  const std::string clip = Make("clip.gif", kFading);
  int calls = 0;
  // The callback is set on the art, not on the frames, and takes effect when a frame is converted
  // into that art.
  ASSERT_EQ(gw_art_set_progress(h.art, CancelFirst, &calls), GW_OK);
  ASSERT_EQ(gw_frames_open(h.frames, clip.c_str()), GW_OK) << gw_frames_message(h.frames);
  double time = -1;
  EXPECT_EQ(gw_frames_next(h.frames, h.art, h.glyphs, h.options, &time, nullptr), GW_CANCELLED);
  // The frames object carries the message too, so a caller of gw_frames_next need not ask the art.
  EXPECT_NE(std::string(gw_frames_message(h.frames)).find("cancelled"), std::string::npos);
  int columns = 0, rows = 0;
  EXPECT_EQ(gw_art_size(h.art, &columns, &rows), GW_ERROR_STATE);
  ASSERT_EQ(gw_frames_next(h.frames, h.art, h.glyphs, h.options, &time, nullptr), GW_OK) << gw_frames_message(h.frames);
  // At 5 frames a second the second frame starts at 1 / 5 = 0.2 seconds. Had the cancelled frame
  // been tried again, the time would be 0.
  EXPECT_NEAR(time, 0.2, 1e-6);
  EXPECT_EQ(gw_art_size(h.art, &columns, &rows), GW_OK);
}

}  // namespace
