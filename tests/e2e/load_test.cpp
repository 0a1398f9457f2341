// Loading pictures as a user does: from the command line, through the open
// dialog, a file that is missing; and the black-and-white preview they give.
#include <windows.h>

#include "app_test.h"
#include "test_pictures.h"

namespace e2e {
namespace {

constexpr DWORD kPreviewTimeoutMs = 10000;

class LoadTest : public AppTest {
 protected:
  // Waits until the preview shows `expected`; fails the test with the last difference otherwise.
  void ExpectPreview(const Pixels& expected, const char* what) {
    Difference difference;
    const bool shown = WaitUntil(
        [&] {
          difference = Compare(expected, PreviewShot());
          return difference.count == 0;
        },
        kPreviewTimeoutMs);
    EXPECT_TRUE(shown) << what << ": " << Describe(difference);
  }

  // The preview right after start: the placeholder.
  Pixels placeholder_;

  void StartAndKeepPlaceholder(const std::string& parameters) {
    ASSERT_NO_FATAL_FAILURE(StartApp(parameters));
    placeholder_ = PreviewShot();
  }
};

bool OnlyBlackAndWhite(const Pixels& picture) {
  for (Rgb c : picture.data)
    if (c != 0 && c != 0xFFFFFF) return false;
  return true;
}

TEST_F(LoadTest, ParametersFirstThenTheDialog) {
  const Pixels first = AllSumsPicture();
  const Pixels second = ShapesPicture();
  WritePicture("first.bmp", first);
  MakeFolder("with space");
  WritePicture("with space\\second.png", second);
  // Relative names, resolved against the start directory; quotes group a name with a space.
  ASSERT_NO_FATAL_FAILURE(StartApp("first.bmp \"with space\\second.png\" "));

  Press(kLoadImage);
  ExpectPreview(Thresholded(first, kStartThreshold), "first parameter");
  ExpectNoDialog();
  SaveScreenshot("first-parameter");

  Press(kLoadImage);
  ExpectPreview(Thresholded(second, kStartThreshold), "second parameter");
  ExpectNoDialog();
  SaveScreenshot("second-parameter");

  // No parameter left: the dialog, which the user cancels.
  Press(kLoadImage);
  std::optional<FileDialog> dialog = ExpectFileDialog("Choose an image");
  ASSERT_TRUE(dialog.has_value());
  EXPECT_EQ(dialog->FileName(), "");
  EXPECT_EQ(dialog->FileType(), "Image ") << "one filter entry, its name with the trailing blank";
  EXPECT_TRUE(dialog->Cancel());
  ExpectPreview(Thresholded(second, kStartThreshold), "after the cancelled dialog");
  // The picture is still loaded: the conversion runs instead of the guard message.
  Press(kCreateAscii);
  EXPECT_TRUE(WaitForStatus("Finished", 20000)) << ControlText(kStatus);
  ExpectNoDialog();
}

TEST_F(LoadTest, AMissingFileOnTheCommandLineIsReportedAndUsedUp) {
  ASSERT_NO_FATAL_FAILURE(StartAndKeepPlaceholder("missing.png"));
  Press(kLoadImage);
  ExpectErrorBox("The program wasn't able to load the image\nName: missing.png");
  ExpectPreview(placeholder_, "the placeholder stays");
  Press(kCreateAscii);
  ExpectErrorBox("You have to load an image first.");

  // The parameter is used up: the next press asks.
  Press(kLoadImage);
  std::optional<FileDialog> dialog = ExpectFileDialog("Choose an image");
  ASSERT_TRUE(dialog.has_value());
  EXPECT_TRUE(dialog->Cancel());
  ExpectNoDialog();
}

TEST_F(LoadTest, AnEmptyQuotedParameterOpensTheDialog) {
  const Pixels picture = AllSumsPicture();
  WritePicture("sums.bmp", picture);
  ASSERT_NO_FATAL_FAILURE(StartAndKeepPlaceholder("\"\" sums.bmp"));
  Press(kLoadImage);
  std::optional<FileDialog> dialog = ExpectFileDialog("Choose an image");
  ASSERT_TRUE(dialog.has_value());
  EXPECT_TRUE(dialog->Cancel());
  ExpectPreview(placeholder_, "nothing loaded yet");
  Press(kLoadImage);
  ExpectPreview(Thresholded(picture, kStartThreshold), "the parameter after the empty one");
}

TEST_F(LoadTest, DialogLoadsATypedPathAndThePreviewFollowsTheTrackbarOnRequest) {
  const Pixels picture = AllSumsPicture();
  MakeFolder("pictures");
  const std::string path = WritePicture("pictures\\sums.bmp", picture);
  ASSERT_NO_FATAL_FAILURE(StartAndKeepPlaceholder(""));

  Press(kLoadImage);
  std::optional<FileDialog> dialog = ExpectFileDialog("Choose an image");
  ASSERT_TRUE(dialog.has_value());
  EXPECT_TRUE(dialog->Choose(path));
  const Pixels atStart = Thresholded(picture, kStartThreshold);
  ExpectPreview(atStart, "loaded through the dialog");
  // The threshold itself is ink: the picture has pixels whose sum is exactly 366.
  const Pixels shot = PreviewShot();
  int atThreshold = 0;
  for (size_t i = 0; i < picture.data.size(); ++i) {
    if (ComponentSum(picture.data[i]) != kStartThreshold) continue;
    ++atThreshold;
    EXPECT_EQ(shot.data[i], 0u) << "a pixel whose sum equals the threshold is black";
  }
  EXPECT_GT(atThreshold, 0);

  // Moving the trackbar alone does not redraw the preview.
  ASSERT_NO_FATAL_FAILURE(ActivateMainWindow());
  const RECT bar = WindowRectOf(ControlWindow(kThreshold));
  ClickAt(POINT{(bar.left + bar.right) / 2, bar.top + 40});  // the channel above the thumb: darker
  ASSERT_TRUE(WaitUntil([&] { return TrackbarValue() > kStartThreshold; }, 3000));
  const int darker = TrackbarValue();
  ExpectPreview(atStart, "after moving the trackbar only");

  Press(kBwPreview);
  ExpectPreview(Thresholded(picture, darker), "after the preview button");
  EXPECT_TRUE(OnlyBlackAndWhite(PreviewShot()));
  SaveScreenshot("darker-preview");
  // Refreshing again at the same value gives the same picture.
  Press(kBwPreview);
  ExpectPreview(Thresholded(picture, darker), "after a second refresh");

  // The keyboard reaches the ends of the range.
  ASSERT_NO_FATAL_FAILURE(ActivateMainWindow());
  ClickAt(POINT{(bar.left + bar.right) / 2, bar.bottom - 8});  // focuses the trackbar
  PressKey(VK_END);
  ASSERT_TRUE(WaitUntil([&] { return TrackbarValue() == 0; }, 3000));
  Press(kBwPreview);
  ExpectPreview(Thresholded(picture, 0), "threshold 0: only pure black is ink");
}

TEST_F(LoadTest, AJpegNamedOtherwiseLoadsByItsContentWhenTyped) {
  // A photograph-like picture: shapes with noise, larger than the preview, so
  // it is decoded lossily and then scaled.
  Pixels picture = ShapesPicture(400, 300);
  std::uint32_t noise = 12345;
  for (Rgb& c : picture.data) {
    noise = noise * 1103515245u + 12345u;
    const int shift = static_cast<int>((noise >> 16) % 41) - 20;
    const auto jitter = [shift](int v) { return v + shift < 0 ? 0 : (v + shift > 255 ? 255 : v + shift); };
    c = MakeRgb(jitter((c >> 16) & 0xFF), jitter((c >> 8) & 0xFF), jitter(c & 0xFF));
  }
  const std::string path = WritePicture("photo.dat", picture, true);
  ASSERT_NO_FATAL_FAILURE(StartAndKeepPlaceholder(""));
  Press(kLoadImage);
  std::optional<FileDialog> dialog = ExpectFileDialog("Choose an image");
  ASSERT_TRUE(dialog.has_value());
  EXPECT_TRUE(dialog->Choose(path));
  ExpectNoDialog();
  ExpectPreview(PreviewByCli(path, kStartThreshold), "the JPEG, decoded, scaled and thresholded");
  SaveScreenshot("jpeg");
}

TEST_F(LoadTest, ALargerPictureIsScaledIntoThePreview) {
  const Pixels picture = ShapesPicture(640, 480);
  WritePicture("large.png", picture);
  ASSERT_NO_FATAL_FAILURE(StartAndKeepPlaceholder("large.png"));
  Press(kLoadImage);
  ASSERT_TRUE(WaitUntil([&] { return PreviewShot().data != placeholder_.data && OnlyBlackAndWhite(PreviewShot()); },
                        kPreviewTimeoutMs));
  const Pixels shot = PreviewShot();
  EXPECT_EQ(shot.width, kPreviewWidth);
  EXPECT_EQ(shot.height, kPreviewHeight);
  // The dark disc sits left of the middle; scaled, its centre is still ink
  // and the light ground above it is not.
  EXPECT_EQ(shot.at(kPreviewWidth / 3, kPreviewHeight / 2), 0u);
  EXPECT_EQ(shot.at(kPreviewWidth / 3, 5), 0xFFFFFFu);
  SaveScreenshot("scaled");
}

}  // namespace
}  // namespace e2e
