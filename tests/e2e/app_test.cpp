/*
 * Drives the real application from outside for the end-to-end tests: it starts the program in a
 * fresh work folder, clicks and sends messages to its windows, and reads back control states and
 * screen captures. StartApp finds the main window, which most other methods then rely on, so it
 * has to succeed first. Expected previews and texts come from running the command-line program on
 * the same picture. TearDown records the screen of a failed test before it ends the application.
 */
#include "app_test.h"

#include <windows.h>

#include <commctrl.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace e2e {

namespace {

// A spot of the main window's client area where no control lies (right of
// the trackbar, between the "dark" and "light" labels): clicking it only
// activates the window.
constexpr POINT kBareClientSpot{354, 170};
// The pause between two captures of the window that must be equal before it counts as settled.
constexpr DWORD kSettleMs = 50;

std::string ScreenshotDir() { return Settings().out + "\\screenshots"; }

}  // namespace

// One object for the whole process, made at the first call. It is returned by reference, so a
// change made by any caller is seen by all tests.
DriverSettings& Settings() {
  static DriverSettings settings;
  return settings;
}

// A file that cannot be opened gives an empty string, the same as an empty file; use FileExists to
// tell them apart.
std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Reads the file again until it equals the expected bytes, since the application may still be
// writing it. After a timeout it returns the last bytes read, so the test's own comparison can
// show the difference.
std::string ReadFileOnceWritten(const std::string& path, const std::string& expected, DWORD timeoutMs) {
  std::string bytes;
  WaitUntil([&] { return (bytes = ReadFileBytes(path)) == expected; }, timeoutMs);
  return bytes;
}

// True for a folder as well as for a file.
bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out);
}

// The name serves as folder and file name, so the slashes of parameterised tests must go:
// "Sizes/AppTest.Opens/0" becomes "Sizes_AppTest.Opens_0". Call it only while a test runs, as
// there is no current test otherwise.
std::string AppTest::TestName() const {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name)
    if (c == '/') c = '_';  // parameterised names
  return name;
}

void AppTest::SetUp() {
  work_ = Settings().out + "\\work\\" + TestName();
  // Errors are ignored here because the folder does not exist on a first run.
  std::error_code ignored;
  // A scenario that failed half-way can leave a read-only file behind, which
  // Windows (and Wine) will not delete.
  for (auto it = std::filesystem::recursive_directory_iterator(work_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    SetFileAttributesA(it->path().string().c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  std::filesystem::remove_all(work_, ignored);
  // create_directories returns true only when it made something, so this also fails when the old
  // folder could not be removed and its files would leak into the test.
  ASSERT_TRUE(std::filesystem::create_directories(work_, ignored)) << work_;
  // Not asserted: the result is false whenever an earlier test has already made the folder.
  std::filesystem::create_directories(ScreenshotDir(), ignored);
  DeleteFileA(FailureShotPath().c_str());  // from an earlier run
}

std::string AppTest::FailureShotPath() const { return ScreenshotDir() + "\\" + TestName() + "-at-failure.png"; }

void AppTest::TearDown() {
  // The capture has to come before the application is ended, while its windows are still on the
  // screen. It takes the whole screen, so that dialogs outside the main window are seen too.
  if (HasFailure() && main_ != nullptr && IsWindow(main_)) {
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const std::string path = FailureShotPath();
    if (WritePng(CaptureScreen(screen), path)) std::printf("screen at the failure: %s\n", path.c_str());
  }
  CloseNotepads();
  app_.Kill();
  main_ = nullptr;
}

std::string AppTest::MakeFolder(const std::string& relative) const {
  const std::string path = WorkPath(relative);
  std::error_code ignored;
  std::filesystem::create_directories(path, ignored);
  return path;
}

// An empty directory means the test's work folder. A failed ASSERT leaves only this method, so a
// caller that needs the window should wrap the call in ASSERT_NO_FATAL_FAILURE.
void AppTest::StartApp(const std::string& parameters, const std::string& directory) {
  std::string error;
  ASSERT_TRUE(app_.Start(Settings().app, parameters, directory.empty() ? work_ : directory, error)) << error;
  const bool up = WaitUntil(
      [&] {
        main_ = FindTopLevel(app_.id(), "Glyphwright");
        // The controls are created after the (visible) window; the last one is control 11.
        return main_ != nullptr && GetDlgItem(main_, kBwPreview) != nullptr;
      },
      kStartTimeoutMs);
  ASSERT_TRUE(up) << "no main window titled \"Glyphwright\" with its controls within " << kStartTimeoutMs << " ms"
                  << (app_.Running() ? "" : " (the application ended)");
  ASSERT_TRUE(Settle()) << "the main window does not settle";
}

bool AppTest::Settle() const {
  // A sent message is answered only when the application takes messages
  // again; the paints it then has queued come before it waits for input, so
  // a picture that stays the same for a moment is what the user sees.
  if (!Send(main_, WM_NULL).ok) return false;
  // Each capture is compared with the one just before it, not with the first, so the window may
  // change for a while and still settle. One that keeps changing for the whole 3000 ms gives
  // false.
  Pixels previous = CaptureScreen(WindowRectOf(main_));
  return WaitUntil(
      [&] {
        Sleep(kSettleMs);
        Pixels now = CaptureScreen(WindowRectOf(main_));
        const bool same = now.data == previous.data;
        previous = std::move(now);
        return same;
      },
      3000);
}

// Mirrors the position within the range, since the bar's own position runs opposite to the
// threshold: in a range of 0 to 100, position 30 is the value 70. TrackbarPosition gives the
// unmirrored number.
int AppTest::TrackbarValue() const {
  HWND bar = ControlWindow(kThreshold);
  return static_cast<int>(SendValue(bar, TBM_GETRANGEMIN) + SendValue(bar, TBM_GETRANGEMAX) -
                          SendValue(bar, TBM_GETPOS));
}

int AppTest::TrackbarPosition() const { return static_cast<int>(SendValue(ControlWindow(kThreshold), TBM_GETPOS)); }

int AppTest::ProgressPosition() const { return static_cast<int>(SendValue(ControlWindow(kProgress), PBM_GETPOS)); }

// A real mouse click on the middle of the control, so another window lying over it would take the
// click. It returns without waiting for any effect.
void AppTest::Press(int id) const {
  HWND control = ControlWindow(id);
  ASSERT_NE(control, nullptr) << "no control " << id;
  ClickAt(CenterOf(WindowRectOf(control)));
}

// Presses a button and returns once the click has been taken, which is seen from the focus
// arriving and then the button no longer being pushed. The command it starts may still be running.
void AppTest::PressAndWaitTaken(int id) const {
  // A failed ASSERT in a called method returns only from that method; this macro makes this one
  // stop as well.
  ASSERT_NO_FATAL_FAILURE(ActivateMainWindow());
  // The press moves the focus to the button; start from elsewhere to see it.
  if (FocusedControl() == id) {
    PressKey(VK_TAB);
    ASSERT_TRUE(WaitUntil([&] { return FocusedControl() != id; }, 2000));
  }
  Press(id);
  ASSERT_TRUE(WaitUntil([&] { return FocusedControl() == id; }, kDialogTimeoutMs)) << "the press did not arrive";
  // The button is released when the press is complete; the application
  // answers the question only when it takes messages again: inside the
  // command's own polling, or after it.
  HWND button = ControlWindow(id);
  ASSERT_TRUE(WaitUntil([&] { return (SendValue(button, BM_GETSTATE) & BST_PUSHED) == 0; }, kDialogTimeoutMs))
      << "the button stays pushed";
}

void AppTest::ActivateMainWindow() const {
  if (GetForegroundWindow() == main_) return;
  SetForegroundWindow(main_);
  // A short wait, because the click below is the fallback when the request is refused.
  if (WaitUntil([&] { return GetForegroundWindow() == main_; }, 300)) return;
  // Another process may be refused the foreground: a click is not.
  ClickAt(ClientToScreenPoint(main_, kBareClientSpot.x, kBareClientSpot.y));
  ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == main_; }, 3000))
      << "the main window does not become the foreground window";
}

// Gives -1 when nothing has the focus or when it lies outside the main window's direct children,
// in a dialog for instance.
int AppTest::FocusedControl() const {
  HWND focus = FocusOfThread(main_);
  if (focus == nullptr || GetParent(focus) != main_) return -1;
  return GetDlgCtrlID(focus);
}

bool AppTest::WaitForStatus(const std::string& text, DWORD timeoutMs) const {
  return WaitUntil([&] { return ControlText(kStatus) == text; }, timeoutMs);
}

// Returns no value on a timeout, so that "still running" cannot be mistaken for exit code 0.
std::optional<DWORD> AppTest::WaitForExit(DWORD timeoutMs) const {
  DWORD code = 0;
  if (!app_.WaitForExit(timeoutMs, code)) return std::nullopt;
  return code;
}

void AppTest::ExpectErrorBox(const std::string& text) const {
  const std::optional<SeenMessageBox> box = WaitForMessageBox(app_.id(), kDialogTimeoutMs);
  // Fatal, because the box is dereferenced below. The checks after it are not, so a box with wrong
  // contents is still clicked away and does not block the steps that follow.
  ASSERT_TRUE(box.has_value()) << "no message box with \"" << text << "\"";
  EXPECT_EQ(box->caption, "Error");
  EXPECT_EQ(box->text, text);
  EXPECT_EQ(box->buttons, std::vector<std::string>{"OK"});
  EXPECT_FALSE(box->hasIcon);
  EXPECT_TRUE(PressMessageBoxButton(*box, "OK")) << "clicking OK did not close the box";
}

void AppTest::ExpectNoDialog() const {
  HWND dialog = nullptr;
  // A passing check takes the full kNoDialogWaitMs, and a dialog that opens later goes unnoticed.
  // The window text in the message is fetched only on failure, when the handle is set.
  const bool appeared =
      WaitUntil([&] { return (dialog = OpenDialogOf(app_.id())) != nullptr; }, kNoDialogWaitMs);
  EXPECT_FALSE(appeared) << "unexpected dialog \"" << WindowText(dialog) << "\"";
}

std::optional<FileDialog> AppTest::ExpectFileDialog(const std::string& title) const {
  std::optional<FileDialog> dialog = WaitForFileDialog(app_.id(), kDialogTimeoutMs);
  // Not fatal, since ASSERT cannot be used in a method that returns a value. The caller must check
  // the result before using the dialog.
  EXPECT_TRUE(dialog.has_value()) << "no file dialog \"" << title << "\" appeared";
  if (dialog) {
    EXPECT_EQ(dialog->Title(), title);
  }
  return dialog;
}

Pixels AppTest::PreviewShot() const {
  // Nothing may hover over the picture.
  MoveMouseTo(ClientToScreenPoint(main_, kBareClientSpot.x, kBareClientSpot.y));
  EXPECT_TRUE(Settle());
  return CaptureScreen(ClientRectOnScreen(ControlWindow(kPreview)));
}

Pixels AppTest::WindowShot() const {
  EXPECT_TRUE(Settle());
  return CaptureScreen(WindowRectOf(main_));
}

std::string AppTest::SaveScreenshot(const std::string& name) const {
  const std::string path = ScreenshotDir() + "\\" + TestName() + "-" + name + ".png";
  EXPECT_TRUE(WritePng(WindowShot(), path)) << path;
  return path;
}

// The format follows the ending of the path, compared case-sensitively, and anything unknown is
// written as BMP, "photo.JPG" included. With jpeg set, JPEG data is written whatever the ending,
// which makes pictures whose name and contents disagree.
std::string AppTest::WritePicture(const std::string& relative, const Pixels& picture, bool jpeg) const {
  const std::string path = WorkPath(relative);
  const auto endsWith = [&](const char* tail) {
    const size_t length = std::strlen(tail);
    return path.size() > length && path.compare(path.size() - length, length, tail) == 0;
  };
  bool written = false;
  if (jpeg || endsWith(".jpg")) {
    written = WriteJpeg(picture, path);
  } else if (endsWith(".png")) {
    written = WritePng(picture, path);
  } else {
    written = WriteBmp(picture, path);
  }
  EXPECT_TRUE(written) << path;
  return path;
}

Pixels AppTest::PreviewByCli(const std::string& picturePath, int threshold) const {
  const std::string output = WorkPath("expected-preview-" + std::to_string(threshold) + ".ppm");
  // Removes the output of an earlier call with the same threshold, so that a failed run cannot
  // pass off the old file as its result.
  DeleteFileA(output.c_str());
  const int code = RunToEnd(Settings().cli,
                            "preview --threshold " + std::to_string(threshold) + " \"" + picturePath + "\" \"" +
                                output + "\"",
                            work_, 60000);
  EXPECT_EQ(code, 0) << "glyphwright-cli preview failed on " << picturePath;
  return ReadPpm(output);
}

// Works like PreviewByCli, for the text. The file name holds only the threshold, so a second
// picture at the same threshold replaces the first one's file; the returned string is unaffected.
std::string AppTest::ExpectedText(const std::string& picturePath, int threshold) const {
  const std::string output = WorkPath("expected-" + std::to_string(threshold) + ".txt");
  DeleteFileA(output.c_str());
  const int code = RunToEnd(Settings().cli,
                            "convert --threshold " + std::to_string(threshold) + " --output \"" + output + "\" \"" +
                                picturePath + "\"",
                            work_, 60000);
  EXPECT_EQ(code, 0) << "glyphwright-cli convert failed on " << picturePath;
  return ReadFileBytes(output);
}

// Closes the Notepad windows showing the application's text file and returns how many were found,
// including any that did not end in time. TearDown calls it too, so windows a test leaves open do
// not reach the next one.
int AppTest::CloseNotepads() const {
  int closed = 0;
  for (HWND window : NotepadWindowsOn("Ascii-Cout.txt")) {
    EXPECT_TRUE(CloseProgramWindow(window, kExitTimeoutMs)) << "Notepad did not end";
    ++closed;
  }
  return closed;
}

}  // namespace e2e
