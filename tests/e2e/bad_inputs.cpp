/*
 * Turns the manifest of difficult pictures into cases and gives the scenarios the steps to feed
 * them to the running application and judge the result. SetUp reads the cases, and a scenario then
 * takes the expected preview from the command-line program, presses the button and compares that
 * preview with the pixels on the screen. The expected preview has to be made before the press, at
 * the slider value the load will use. Several steps use fatal assertions, which end only the step
 * itself, so callers wrap them in ASSERT_NO_FATAL_FAILURE.
 */
#include "bad_inputs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "desktop.h"
#include "outside_dialogs.h"
#include "process.h"

namespace e2e {

namespace {

// Empty fields between tabs are kept, so later columns stay in place, but a tab at the very end
// adds no field: "a\t\tb\t" gives "a", "" and "b".
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  std::string field;
  while (std::getline(in, field, '\t')) fields.push_back(field);
  return fields;
}

}  // namespace

std::string BadInputsFolder() {
  const char* folder = std::getenv("GW_BAD_INPUTS");
  // A variable that is set but empty counts as not set, since SetUp tests only for an empty
  // string.
  return folder != nullptr ? folder : "";
}

std::string ReadOnlyFileFromHarness() {
  const char* path = std::getenv("GW_READ_ONLY_FILE");
  return path != nullptr ? path : "";
}

std::vector<BadInput> ReadBadInputs(const std::string& folder) {
  std::ifstream manifest(folder + "\\inputs.tsv");
  std::vector<BadInput> inputs;
  std::string line;
  if (!std::getline(manifest, line)) return inputs;  // the heading
  // name, file, expect ("loads WxH" or "fails"), setup, what
  while (std::getline(manifest, line)) {
    const std::vector<std::string> fields = SplitTabs(line);
    // Blank or short lines are skipped; the fifth column is never read and may be absent.
    if (fields.size() < 4) continue;
    BadInput input;
    input.name = fields[0];
    input.path = folder + "\\" + fields[1];
    // Both numbers must be read for a case to count as loading: "loads 96x65" gives 2, while
    // "fails" gives 0 and leaves the sizes at 0.
    input.loads = std::sscanf(fields[2].c_str(), "loads %dx%d", &input.width, &input.height) == 2;
    input.heldOpen = fields[3] == "held-open";
    inputs.push_back(input);
  }
  return inputs;
}

Pixels ExpectedPreview(const std::string& picture, int threshold, const std::string& scratchFolder) {
  // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is
  // taken as the name.
  const std::string output = scratchFolder + "\\expected-" + picture.substr(picture.find_last_of("\\/") + 1) + ".ppm";
  // A result left by an earlier call for the same picture must not be taken for this one.
  DeleteFileA(output.c_str());
  const std::string parameters =
      "preview --threshold " + std::to_string(threshold) + " \"" + picture + "\" \"" + output + "\"";
  const int code = RunToEnd(Settings().cli, parameters, scratchFolder, 600000);
  if (code != 0) return Pixels();
  // "P6\n<width> <height>\n255\n" and the raster, as the program writes it
  // (scanf's "\n" would also eat raster bytes that look like white space).
  const std::string bytes = ReadFileBytes(output);
  // Steps past three newlines to the first raster byte: "P6\n285 273\n255\n" gives 3 + 8 + 4 = 15,
  // so a 285 x 273 file must hold 15 + 233415 bytes.
  size_t header = 0;
  for (int line = 0; line < 3 && header != std::string::npos; ++line) {
    header = bytes.find('\n', header);
    if (header != std::string::npos) ++header;
  }
  int width = 0, height = 0;
  if (header == std::string::npos || std::sscanf(bytes.c_str(), "P6 %d %d 255", &width, &height) != 2 ||
      bytes.size() != header + 3u * width * height) {
    return Pixels();
  }
  Pixels preview(width, height);
  // Read as unsigned, because a plain char may be signed and would turn values above 127 negative.
  const auto* raster = reinterpret_cast<const unsigned char*>(bytes.data()) + header;
  for (size_t i = 0; i < preview.data.size(); ++i, raster += 3) {
    preview.data[i] = MakeRgb(raster[0], raster[1], raster[2]);
  }
  return preview;
}

// OPEN_EXISTING creates nothing, so a missing file leaves held() false and the destructor has no
// handle to close.
HeldOpenFile::HeldOpenFile(const std::string& path)
    : handle_(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}

HeldOpenFile::~HeldOpenFile() {
  if (held()) CloseHandle(handle_);
}

void BadInputsAppTest::SetUp() {
  AppTest::SetUp();
  const std::string folder = BadInputsFolder();
  if (folder.empty()) {
    GTEST_SKIP() << "GW_BAD_INPUTS is not set (the CTest entries robustness_app and long_session set it)";
  }
  inputs_ = ReadBadInputs(folder);
  ASSERT_FALSE(inputs_.empty()) << "no cases in " << folder << "\\inputs.tsv";
}

// The reference points into inputs_ or to a static empty case, so it outlives the call. An unknown
// name is a non-fatal failure, and the caller goes on with an empty path.
const BadInput& BadInputsAppTest::Input(const std::string& name) const {
  for (const BadInput& input : inputs_)
    if (input.name == name) return input;
  ADD_FAILURE() << "no case \"" << name << "\" in the manifest";
  static const BadInput none;
  return none;
}

void BadInputsAppTest::CreateAscii(DWORD timeoutMs) {
  ASSERT_NO_FATAL_FAILURE(PressAndWaitTaken(kCreateAscii));
  ASSERT_TRUE(WaitForStatus("Finished", timeoutMs)) << "the conversion did not finish: " << ControlText(kStatus);
}

void BadInputsAppTest::ChooseSavePath(const std::string& path) {
  Press(kSaveAscii);
  std::optional<FileDialog> dialog = ExpectFileDialog("Saverequester");
  ASSERT_TRUE(dialog.has_value());
  ASSERT_TRUE(dialog->Choose(path)) << "the save dialog did not take " << path;
}

void BadInputsAppTest::SaveAndExpect(const std::string& path, const std::string& text) {
  ASSERT_NO_FATAL_FAILURE(ChooseSavePath(path));
  // The dialog closes before the file is complete, so the file is polled; on a timeout the
  // comparison shows what was there.
  EXPECT_EQ(ReadFileOnceWritten(path, text), text) << path;
}

void BadInputsAppTest::ExpectAlive(const std::string& after) {
  ASSERT_TRUE(app().Running()) << "the application ended after " << after;
  EXPECT_TRUE(Send(MainWindow(), WM_NULL).ok) << "the application does not answer after " << after;
}

void BadInputsAppTest::PressLoadImage(bool loads) {
  if (loads) {
    ASSERT_NO_FATAL_FAILURE(PressAndWaitTaken(kLoadImage));
  } else {
    Press(kLoadImage);
  }
}

bool BadInputsAppTest::ExpectLoaded(const Pixels& expectedPreview, DWORD timeoutMs) {
  EXPECT_EQ(expectedPreview.width, 285) << "no expected preview";
  // A large picture keeps the application busy for many seconds, and a busy
  // application cannot settle for PreviewShot: the preview is looked at only
  // while it answers, with the pointer out of the way.
  const auto previewNow = [&] {
    MoveMouseTo(POINT{0, 0});
    return CaptureScreen(ClientRectOnScreen(ControlWindow(kPreview)));
  };
  // The && keeps the screen from being captured until the window has replied to WM_NULL.
  const bool shown = WaitUntil(
      [&] { return Send(MainWindow(), WM_NULL).ok && Compare(expectedPreview, previewNow()).count == 0; }, timeoutMs);
  EXPECT_TRUE(shown) << "the preview: " << Describe(Compare(expectedPreview, previewNow()));
  HWND box = OpenDialogOf(app().id());
  EXPECT_EQ(box, nullptr) << "unexpected box \"" << WindowText(box) << "\"";
  return shown && box == nullptr;
}

// The box is dismissed first, so it cannot cover the preview when the shot is taken.
void BadInputsAppTest::ExpectLoadFailed(const std::string& path, const Pixels& previewBefore) {
  ExpectErrorBox(kLoadFailedText + path);
  // A failed load leaves the preview as it was.
  EXPECT_EQ(Describe(Compare(previewBefore, PreviewShot())), "no difference") << "the preview after the failed load";
}

Pixels BadInputsAppTest::ExpectedPreviewOf(const BadInput& input) const {
  if (!input.loads) return Pixels();
  Pixels expected = ExpectedPreview(input.path, TrackbarValue(), WorkDir());
  EXPECT_EQ(expected.width, 285) << "glyphwright-cli preview failed on " << input.path;
  return expected;
}

// The returned words only label a table row; passing or failing is decided by the expectations
// recorded in the two calls.
std::string BadInputsAppTest::ExpectOutcome(const BadInput& input, const Pixels& previewBefore,
                                            const Pixels& expectedPreview) {
  if (!input.loads) {
    ExpectLoadFailed(input.path, previewBefore);
    return "error box";
  }
  return ExpectLoaded(expectedPreview) ? "loaded, preview right" : "not loaded as expected";
}

}  // namespace e2e
