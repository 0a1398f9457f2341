// Bad, odd and extreme pictures fed to the application as a user would: on
// the command line and through the open dialog. Each gives the error box
// with its name or loads and shows its preview; the application keeps
// working and the text it made earlier survives. Saving where nothing can
// be written shows the error box and loses nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bad_inputs.h"

namespace e2e {
namespace {

// A picture with ink and background in every cell row, so its text is not trivial.
Pixels StartPicture() {
  return Pixels::Generate(96, 65,
                          [](int x, int y) { return (x / 5 + y / 7) % 3 == 0 ? MakeRgb(20, 30, 40) : 0xF0F0F0; });
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// Whether the system lets a program open the file for writing.
bool Writable(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

// The inputs that must be held open by another program while they load.
void HoldIfAsked(const BadInput& input, std::unique_ptr<HeldOpenFile>& held) {
  if (!input.heldOpen) return;
  held = std::make_unique<HeldOpenFile>(input.path);
  ASSERT_TRUE(held->held()) << "the driver cannot hold " << input.path;
}

using BadInputsTest = BadInputsAppTest;

TEST_F(BadInputsTest, EachInputOnTheCommandLineGivesItsResultAndTheTextSurvives) {
  const std::string start = WritePicture("start.bmp", StartPicture());
  std::string parameters = Quoted(start);
  for (const BadInput& input : inputs_) parameters += " " + Quoted(input.path);
  ASSERT_NO_FATAL_FAILURE(StartApp(parameters));

  const Pixels startPreview = ExpectedPreview(start, TrackbarValue(), WorkDir());
  Press(kLoadImage);
  ASSERT_TRUE(ExpectLoaded(startPreview));
  ASSERT_NO_FATAL_FAILURE(CreateAscii());
  const std::string text = ExpectedText(start, TrackbarValue());
  ASSERT_NO_FATAL_FAILURE(SaveAndExpect(WorkPath("before.txt"), text));

  std::printf("| input | application |\n| --- | --- |\n");
  for (const BadInput& input : inputs_) {
    SCOPED_TRACE(input.name + ": " + input.path);
    std::unique_ptr<HeldOpenFile> held;
    ASSERT_NO_FATAL_FAILURE(HoldIfAsked(input, held));
    const Pixels before = PreviewShot();
    const Pixels expected = ExpectedPreviewOf(input);
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_NO_FATAL_FAILURE(PressLoadImage(input.loads));
    const std::string outcome = ExpectOutcome(input, before, expected);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("| %s | %s (%.1f s) |\n", input.name.c_str(), outcome.c_str(), seconds);
    ASSERT_NO_FATAL_FAILURE(ExpectAlive(input.name));
  }

  // Nothing of it touched the text made before.
  ASSERT_NO_FATAL_FAILURE(SaveAndExpect(WorkPath("after.txt"), text));
  // And the application still does its work: the parameters are used up, so
  // the dialog asks; the picture loads and converts as at the start.
  const Pixels before = PreviewShot();
  Press(kLoadImage);
  std::optional<FileDialog> dialog = ExpectFileDialog("Choose an image");
  ASSERT_TRUE(dialog.has_value());
  ASSERT_TRUE(dialog->Choose(start));
  ASSERT_TRUE(ExpectLoaded(startPreview));
  ASSERT_NO_FATAL_FAILURE(CreateAscii());
  ASSERT_NO_FATAL_FAILURE(SaveAndExpect(WorkPath("again.txt"), text));
}

TEST_F(BadInputsTest, InputsChosenInTheOpenDialogGiveTheSameResults) {
  ASSERT_NO_FATAL_FAILURE(StartApp());
  // A folder typed into the dialog opens it, so "a directory" is not among them.
  const char* const names[] = {"missing file", "empty file", "text named .png", "held open without sharing",
                               "PNG named .jpg", "IHDR with a bad CRC", "PNG declaring 100000 x 100000",
                               "JPEG cut in its scan data"};
  for (const char* name : names) {
    const BadInput& input = Input(name);
    SCOPED_TRACE(input.name + ": " + input.path);
    std::unique_ptr<HeldOpenFile> held;
    ASSERT_NO_FATAL_FAILURE(HoldIfAsked(input, held));
    const Pixels before = PreviewShot();
    const Pixels expected = ExpectedPreviewOf(input);
    Press(kLoadImage);
    std::optional<FileDialog> dialog = ExpectFileDialog("Choose an image");
    ASSERT_TRUE(dialog.has_value());
    ASSERT_TRUE(dialog->Choose(input.path)) << "the open dialog did not take " << input.path;
    ExpectOutcome(input, before, expected);
    ASSERT_NO_FATAL_FAILURE(ExpectAlive(input.name));
  }
}

TEST_F(BadInputsTest, SavingWhereNothingCanBeWrittenShowsTheMessageAndKeepsTheText) {
  const std::string start = WritePicture("start.bmp", StartPicture());
  ASSERT_NO_FATAL_FAILURE(StartApp(Quoted(start)));
  Press(kLoadImage);
  ASSERT_TRUE(ExpectLoaded(ExpectedPreview(start, TrackbarValue(), WorkDir())));
  ASSERT_NO_FATAL_FAILURE(CreateAscii());
  const std::string text = ExpectedText(start, TrackbarValue());
  const std::string earlier = "an earlier text\r\n";

  {
    SCOPED_TRACE("a read-only file");
    std::string path = WorkPath("read-only.txt");
    ASSERT_TRUE(WriteFileBytes(path, earlier));
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    if (Writable(path)) {
      // Wine run by root keeps the attribute as Unix permissions, which root
      // does not obey: the file stays writable. The test harness then
      // provides a file that the system refuses to write (immutable).
      path = ReadOnlyFileFromHarness();
    }
    if (path.empty()) {
      std::printf("not tested here: the read-only attribute does not protect a file, GW_READ_ONLY_FILE is not set\n");
    } else {
      const std::string before = ReadFileBytes(path);
      ASSERT_NO_FATAL_FAILURE(ChooseSavePath(path));
      ExpectErrorBox(kCannotCreateText + path);
      EXPECT_EQ(ReadFileBytes(path), before);
    }
    // The work folder is removed at the next run.
    SetFileAttributesA(WorkPath("read-only.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  {
    SCOPED_TRACE("a file held open without sharing");
    const std::string path = WorkPath("held-open.txt");
    ASSERT_TRUE(WriteFileBytes(path, earlier));
    {
      const HeldOpenFile held(path);
      ASSERT_TRUE(held.held());
      ASSERT_NO_FATAL_FAILURE(ChooseSavePath(path));
      ExpectErrorBox(kCannotCreateText + path);
    }
    EXPECT_EQ(ReadFileBytes(path), earlier);
  }
  {
    SCOPED_TRACE("a folder that does not exist, typed into the dialog");
    // The dialog itself refuses it (the folder must exist) with a box of its
    // own, and checks again when its folder vanishes while it shows it: the
    // application is never asked to write there. (Its message for a missing
    // folder is tested on the file layer, tests/windows/output_commands_test.cpp.)
    const std::string path = WorkPath("no-such-folder\\art.txt");
    Press(kSaveAscii);
    std::optional<FileDialog> dialog = ExpectFileDialog("Saverequester");
    ASSERT_TRUE(dialog.has_value());
    EXPECT_FALSE(dialog->Choose(path)) << "the dialog took a path in a missing folder";
    const std::optional<SeenMessageBox> refusal = WaitForMessageBox(app().id(), kDialogTimeoutMs);
    ASSERT_TRUE(refusal.has_value()) << "the dialog did not say why it refused " << path;
    EXPECT_NE(refusal->caption, "Error") << "the application's own box: " << refusal->text;
    PressMessageBoxButton(*refusal, refusal->buttons.empty() ? "OK" : refusal->buttons.front());
    EXPECT_TRUE(dialog->Cancel());
    ExpectNoDialog();
  }
  ASSERT_NO_FATAL_FAILURE(ExpectAlive("the failed saves"));
  // The text is still there to be saved elsewhere.
  ASSERT_NO_FATAL_FAILURE(SaveAndExpect(WorkPath("elsewhere.txt"), text));
}

}  // namespace
}  // namespace e2e
