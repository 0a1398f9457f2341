// Converting, saving and showing as a user does: "Create ASCII" until
// "Finished", "Save ASCII" through the save dialog, "Show ASCII" with the
// Notepad window it opens, and the files byte for byte.
#include <windows.h>

#include <cstdlib>
#include <regex>

#include "app_test.h"
#include "test_pictures.h"

namespace e2e {
namespace {

// Generous: the 3000 x 2200 picture takes over 30 s in the emulated 32-bit runs.
constexpr DWORD kConversionTimeoutMs = 180000;
constexpr DWORD kNotepadTimeoutMs = 20000;

class OutputTest : public AppTest {
 protected:
  // Presses "Create ASCII" and waits for "Finished". Every status seen on
  // the way is "count of total loops percentage %", shown at counts 5, 25,
  // 45, ... of the cells, with total = width x height div 103.
  void CreateAscii(int width = kPreviewWidth, int height = kPreviewHeight) {
    ASSERT_NO_FATAL_FAILURE(PressAndWaitTaken(kCreateAscii));
    const std::regex progress("([0-9]+) of ([0-9]+) loops ([0-9]+) %");
    const long total = static_cast<long>(width) * height / 103;
    long lastCount = 0;
    std::string status;
    const bool finished = WaitUntil(
        [&] {
          status = ControlText(kStatus);
          std::smatch parts;
          if (std::regex_match(status, parts, progress)) {
            const long count = std::stol(parts[1]);
            EXPECT_EQ(count % 20, 5) << status;
            EXPECT_GE(count, lastCount) << status;
            EXPECT_EQ(std::stol(parts[2]), total) << status;
            EXPECT_EQ(std::stol(parts[3]), count * 100 / total) << status;
            lastCount = count;
          } else {
            EXPECT_TRUE(status == "Finished" || status == "0%") << "status \"" << status << "\"";
          }
          return status == "Finished";
        },
        kConversionTimeoutMs);
    ASSERT_TRUE(finished) << "status still \"" << status << "\"";
  }

  // "Save ASCII", the save dialog, `name` typed and confirmed (after opening `folder`, if given).
  void SaveAs(const std::string& name, const std::string& folder = "") {
    Press(kSaveAscii);
    std::optional<FileDialog> dialog = ExpectFileDialog("Saverequester");
    ASSERT_TRUE(dialog.has_value());
    EXPECT_EQ(dialog->FileName(), "") << "the dialog opens with an empty name";
    EXPECT_EQ(dialog->FileType(), "Text");
    if (!folder.empty()) {
      ASSERT_TRUE(dialog->BrowseTo(folder)) << folder;
    }
    ASSERT_TRUE(dialog->Choose(name)) << "the save dialog did not close on " << name;
  }

  // "Show ASCII"; waits for the Notepad window on Ascii-Cout.txt, checks it
  // shows `text`, and closes it.
  void ShowAndCloseNotepad(const std::string& text) {
    Press(kShowAscii);
    std::vector<HWND> notepads;
    ASSERT_TRUE(WaitUntil([&] { return !(notepads = NotepadWindowsOn("Ascii-Cout.txt")).empty(); },
                          kNotepadTimeoutMs))
        << "no Notepad window on Ascii-Cout.txt";
    ASSERT_EQ(notepads.size(), 1u);
    std::string shown;
    EXPECT_TRUE(WaitUntil([&] { return (shown = NotepadText(notepads[0])) == text; }, 5000))
        << "Notepad shows " << shown.size() << " bytes, not the " << text.size() << " of the text";
    EXPECT_EQ(CloseNotepads(), 1);
  }

  // The text's shape: one line per 13 rows and one character per 8 columns,
  // each with one more for the cells at the edge, every line ending in CR LF.
  static void ExpectTextShape(const std::string& text, int width, int height) {
    const size_t lineLength = width / 8 + 1;
    const size_t lines = height / 13 + 1;
    ASSERT_EQ(text.size(), lines * (lineLength + 2));
    for (size_t line = 0; line < lines; ++line) {
      const std::string row = text.substr(line * (lineLength + 2), lineLength + 2);
      EXPECT_EQ(row.substr(lineLength), "\r\n") << "line " << line;
      EXPECT_EQ(row.find_first_of(std::string("\r\n\0", 3)), lineLength) << "line " << line;
    }
  }
};

TEST_F(OutputTest, CreateSaveAndShowWriteTheExactText) {
  const Pixels picture = ShapesPicture();
  WritePicture("shapes.png", picture);
  const std::string saved = MakeFolder("saved");
  WriteFileBytes(saved + "\\old.txt", std::string(20000, 'x'));  // longer than the text
  ASSERT_NO_FATAL_FAILURE(StartApp("shapes.png"));
  const std::string expected = ExpectedText(WorkPath("shapes.png"), kStartThreshold);
  ASSERT_NO_FATAL_FAILURE(ExpectTextShape(expected, kPreviewWidth, kPreviewHeight));

  Press(kLoadImage);
  ASSERT_NO_FATAL_FAILURE(CreateAscii());
  // 792 cells of an estimated 755: 104 %, which the bar shows as full.
  EXPECT_EQ(ProgressPosition(), 100);
  SaveScreenshot("finished");

  // A name without extension, in another folder the dialog is taken to.
  ASSERT_NO_FATAL_FAILURE(SaveAs("art", saved));
  EXPECT_EQ(ReadFileOnceWritten(saved + "\\art", expected), expected) << "saved as typed, no extension added";
  EXPECT_FALSE(FileExists(saved + "\\art.txt"));
  // An existing file is replaced without a question.
  ASSERT_NO_FATAL_FAILURE(SaveAs(saved + "\\old.txt"));
  ExpectNoDialog();
  EXPECT_EQ(ReadFileOnceWritten(saved + "\\old.txt", expected), expected);

  // Show writes into the start directory, though the dialog browsed elsewhere.
  ASSERT_NO_FATAL_FAILURE(ShowAndCloseNotepad(expected));
  EXPECT_EQ(ReadFileBytes(WorkPath("Ascii-Cout.txt")), expected);
  EXPECT_FALSE(FileExists(saved + "\\Ascii-Cout.txt"));
  // Shown again: replaced again, another Notepad window.
  DeleteFileA(WorkPath("Ascii-Cout.txt").c_str());
  ASSERT_NO_FATAL_FAILURE(ShowAndCloseNotepad(expected));
  EXPECT_EQ(ReadFileBytes(WorkPath("Ascii-Cout.txt")), expected);
}

TEST_F(OutputTest, TheConversionUsesTheTrackbarValue) {
  const Pixels picture = AllSumsPicture();
  WritePicture("sums.bmp", picture);
  ASSERT_NO_FATAL_FAILURE(StartApp("sums.bmp"));
  Press(kLoadImage);

  struct Step {
    WORD key;
    int value;
    const char* file;
  };
  const Step steps[] = {{VK_HOME, 733, "dark.txt"}, {VK_END, 0, "light.txt"}};
  const RECT bar = WindowRectOf(ControlWindow(kThreshold));
  for (const Step& step : steps) {
    SCOPED_TRACE(step.file);
    ASSERT_NO_FATAL_FAILURE(ActivateMainWindow());
    ClickAt(POINT{(bar.left + bar.right) / 2, bar.bottom - 8});  // focuses the trackbar
    PressKey(step.key);
    ASSERT_TRUE(WaitUntil([&] { return TrackbarValue() == step.value; }, 3000)) << TrackbarValue();
    ASSERT_NO_FATAL_FAILURE(CreateAscii());
    ASSERT_NO_FATAL_FAILURE(SaveAs(step.file));
    const std::string expected = ExpectedText(WorkPath("sums.bmp"), step.value);
    EXPECT_EQ(ReadFileOnceWritten(WorkPath(step.file), expected), expected);
  }
}

TEST_F(OutputTest, TheTextSurvivesLaterLoadsGoodAndBad) {
  const Pixels first = ShapesPicture();
  const Pixels second = AllSumsPicture(1000, 1000);
  WritePicture("first.png", first);
  WritePicture("second.bmp", second);
  ASSERT_NO_FATAL_FAILURE(StartApp("first.png second.bmp missing.bmp"));
  const std::string firstText = ExpectedText(WorkPath("first.png"), kStartThreshold);

  Press(kLoadImage);
  ASSERT_NO_FATAL_FAILURE(CreateAscii());
  Press(kLoadImage);  // the second picture
  ASSERT_NO_FATAL_FAILURE(SaveAs("after-load.txt"));
  EXPECT_EQ(ReadFileOnceWritten(WorkPath("after-load.txt"), firstText), firstText) << "loading does not touch the text";

  Press(kLoadImage);  // missing
  ExpectErrorBox("The program wasn't able to load the image\nName: missing.bmp");
  ASSERT_NO_FATAL_FAILURE(ShowAndCloseNotepad(firstText));
  EXPECT_EQ(ReadFileBytes(WorkPath("Ascii-Cout.txt")), firstText) << "nor does a failed load";
  // The failed load emptied the picture.
  Press(kCreateAscii);
  ExpectErrorBox("You have to load an image first.");
  Press(kBwPreview);
  ExpectErrorBox("You have to load an image first.");
}

TEST_F(OutputTest, ALargePictureConvertsCompletely) {
  // 9702 cells of an estimated 9708: the bar ends at 99.
  const Pixels picture = AllSumsPicture(1000, 1000);
  WritePicture("large.bmp", picture);
  ASSERT_NO_FATAL_FAILURE(StartApp("large.bmp"));
  Press(kLoadImage);
  ASSERT_NO_FATAL_FAILURE(CreateAscii(1000, 1000));
  EXPECT_EQ(ProgressPosition(), 99);
  ASSERT_NO_FATAL_FAILURE(SaveAs("large.txt"));
  const std::string expected = ExpectedText(WorkPath("large.bmp"), kStartThreshold);
  ASSERT_NO_FATAL_FAILURE(ExpectTextShape(expected, 1000, 1000));
  EXPECT_EQ(ReadFileOnceWritten(WorkPath("large.txt"), expected), expected);
}

TEST_F(OutputTest, ATextLongerThanSixtyFourThousandBytesIsWrittenWhole) {
  // 170 lines of 376 characters: 64,260 bytes, more than a 64,000-byte
  // string workspace could hold.
  constexpr int kWidth = 3000;
  constexpr int kHeight = 2200;
  WritePicture("huge.png", ShapesPicture(kWidth, kHeight));
  ASSERT_NO_FATAL_FAILURE(StartApp("huge.png"));
  Press(kLoadImage);
  ASSERT_NO_FATAL_FAILURE(CreateAscii(kWidth, kHeight));
  ASSERT_NO_FATAL_FAILURE(SaveAs("huge.txt"));
  const std::string expected = ExpectedText(WorkPath("huge.png"), kStartThreshold);
  ASSERT_NO_FATAL_FAILURE(ExpectTextShape(expected, kWidth, kHeight));
  ASSERT_GT(expected.size(), 64000u);
  EXPECT_EQ(ReadFileOnceWritten(WorkPath("huge.txt"), expected), expected);
}

// The release as a user gets it: GW_PHOTO names a photograph (a Windows
// path), which the application converts and saves and the console program
// must convert to the same bytes. Skipped without it.
TEST_F(OutputTest, APhotoIsSavedAsTheConsoleProgramConvertsIt) {
  const char* photo = std::getenv("GW_PHOTO");
  if (photo == nullptr || *photo == '\0') GTEST_SKIP() << "GW_PHOTO names no photograph";
  const std::string path = WorkPath("photo.jpg");
  ASSERT_TRUE(CopyFileA(photo, path.c_str(), FALSE)) << photo;
  ASSERT_EQ(RunToEnd(Settings().cli, "pixels photo.jpg photo.ppm", WorkDir(), 60000), 0);
  const Pixels pixels = ReadPpm(WorkPath("photo.ppm"));
  ASSERT_GT(pixels.width, 0);

  ASSERT_NO_FATAL_FAILURE(StartApp("photo.jpg"));
  Press(kLoadImage);
  ASSERT_NO_FATAL_FAILURE(CreateAscii(pixels.width, pixels.height));
  SaveScreenshot("finished");
  ASSERT_NO_FATAL_FAILURE(SaveAs("photo.txt"));
  const std::string expected = ExpectedText(path, kStartThreshold);
  ASSERT_NO_FATAL_FAILURE(ExpectTextShape(expected, pixels.width, pixels.height));
  EXPECT_EQ(ReadFileOnceWritten(WorkPath("photo.txt"), expected), expected);
}

TEST_F(OutputTest, AFileThatCannotBeWrittenIsReportedWithItsPath) {
  WritePicture("shapes.bmp", ShapesPicture());
  // A start directory with a space: Notepad gets the path unquoted all the same.
  const std::string start = MakeFolder("start here");
  const std::string locked = WorkPath("locked.txt");
  WriteFileBytes(locked, "kept");
  ASSERT_NO_FATAL_FAILURE(StartApp("..\\shapes.bmp", start));
  Press(kLoadImage);
  ASSERT_NO_FATAL_FAILURE(CreateAscii());

  // Another program holds the file open without sharing it.
  HANDLE holder = CreateFileA(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  ASSERT_NO_FATAL_FAILURE(SaveAs(locked));
  ExpectErrorBox("It wasn't possible to create a Cout-File.\n" + locked);
  CloseHandle(holder);
  EXPECT_EQ(ReadFileBytes(locked), "kept");

  // Show: the file in the start directory is held too; Notepad opens all the same.
  const std::string shown = start + "\\Ascii-Cout.txt";
  WriteFileBytes(shown, "earlier");
  holder = CreateFileA(shown.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  Press(kShowAscii);
  ExpectErrorBox("It wasn't possible to create a Cout-File.\n" + shown);
  CloseHandle(holder);
  std::vector<HWND> notepads;
  ASSERT_TRUE(WaitUntil([&] { return !(notepads = NotepadWindowsOn("Ascii-Cout.txt")).empty(); }, kNotepadTimeoutMs))
      << "Notepad starts even when the write failed";
  // On the file of the start directory, whose name has a space.
  EXPECT_TRUE(WaitUntil([&] { return NotepadText(notepads[0]) == "earlier"; }, 5000)) << NotepadText(notepads[0]);
  EXPECT_EQ(CloseNotepads(), 1);
  EXPECT_EQ(ReadFileBytes(shown), "earlier");
}

}  // namespace
}  // namespace e2e
