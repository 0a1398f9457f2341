#pragma once
// The fixture every scenario derives from: a fresh work folder, the
// application started in it, the main window's controls read and pressed
// from outside, dialogs and screenshots, and a clean end whatever happens.
// e2e_main.cpp describes how to add a scenario.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "desktop.h"
#include "outside_dialogs.h"
#include "pictures.h"
#include "process.h"

namespace e2e {

// Where the programs are and where the driver writes; set by main().
struct DriverSettings {
  std::string app;  // glyphwright.exe
  std::string cli;  // glyphwright-cli.exe
  std::string out;  // work folders and screenshots go below it
};
DriverSettings& Settings();

// Control numbers of the main window, as a user finds them (GetDlgItem).
enum Control : int {
  kProgress = 0,
  kCreateAscii = 1,
  kPreview = 2,
  kThreshold = 3,
  kLabelDark = 4,
  kLabelLight = 5,
  kLabelHint = 6,
  kStatus = 7,
  kLoadImage = 8,
  kSaveAscii = 9,
  kShowAscii = 10,
  kBwPreview = 11,
};

inline constexpr DWORD kStartTimeoutMs = 30000;  // the first start in a prefix is slow
inline constexpr DWORD kDialogTimeoutMs = 10000;
inline constexpr DWORD kExitTimeoutMs = 10000;
inline constexpr DWORD kNoDialogWaitMs = 700;  // how long "nothing appears" is watched

std::string ReadFileBytes(const std::string& path);
// The file's bytes once they equal `expected`, or as they are after `timeoutMs`:
// the application writes after its dialog has closed.
std::string ReadFileOnceWritten(const std::string& path, const std::string& expected, DWORD timeoutMs = 5000);
bool FileExists(const std::string& path);
bool WriteFileBytes(const std::string& path, const std::string& bytes);

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // --- The scenario's folders ---------------------------------------------------
  // The scenario's own empty folder (also the default start directory).
  const std::string& WorkDir() const { return work_; }
  std::string WorkPath(const std::string& relative) const { return work_ + "\\" + relative; }
  // Makes a folder below the work folder and returns its path.
  std::string MakeFolder(const std::string& relative) const;

  // --- The application ----------------------------------------------------------
  // Starts glyphwright.exe with these command-line parameters (as typed after
  // the program's name) in `directory` (default: the work folder) and waits
  // until its main window and all its controls are there. Fails the test
  // fatally when it does not come up: use ASSERT_NO_FATAL_FAILURE(StartApp(...)).
  void StartApp(const std::string& parameters = "", const std::string& directory = "");
  Process& app() { return app_; }
  HWND MainWindow() const { return main_; }
  HWND ControlWindow(int id) const { return GetDlgItem(main_, id); }
  std::string ControlText(int id) const { return WindowText(ControlWindow(id)); }
  int TrackbarValue() const;     // through the application's mapping: counted from the bottom
  int TrackbarPosition() const;  // the control's own position, counted from the top
  int ProgressPosition() const;

  // A real click on the centre of a control.
  void Press(int id) const;
  // Clicks a push button and waits until the application has taken the
  // press: for a command whose effect cannot be told from what the screen
  // showed before (a second "Create ASCII" ends with "Finished" as the first).
  void PressAndWaitTaken(int id) const;
  // Makes the main window the foreground window, with a click on a bare spot
  // of its client area when asking is not enough; fails the test if it cannot.
  void ActivateMainWindow() const;
  // The number of the control that has the keyboard focus, -1 for none.
  int FocusedControl() const;

  // Waits until the application answers and its window has stopped changing.
  bool Settle() const;
  // Waits until the status label reads `text`.
  bool WaitForStatus(const std::string& text, DWORD timeoutMs) const;
  // Waits for the end of the application; its exit code, or nothing.
  std::optional<DWORD> WaitForExit(DWORD timeoutMs = kExitTimeoutMs) const;

  // --- Dialogs --------------------------------------------------------------------
  // Expects a message box titled "Error" with this text, one OK button and no
  // icon, and presses OK.
  void ExpectErrorBox(const std::string& text) const;
  // Expects no dialog and no message box to appear within kNoDialogWaitMs.
  void ExpectNoDialog() const;
  // Waits for the open or save dialog and checks its title.
  std::optional<FileDialog> ExpectFileDialog(const std::string& title) const;

  // --- Pictures --------------------------------------------------------------------
  // What the preview control shows (its client area, 285 x 273 when it shows the preview).
  Pixels PreviewShot() const;
  // The whole main window, frame included.
  Pixels WindowShot() const;
  // Saves a PNG of the main window as <out>\screenshots\<suite>.<test>-<name>.png.
  std::string SaveScreenshot(const std::string& name) const;
  // Writes a test picture into the work folder and returns its path: PNG for
  // a name ending in ".png", JPEG for ".jpg" or any other name with `jpeg`, else BMP.
  std::string WritePicture(const std::string& relative, const Pixels& picture, bool jpeg = false) const;

  // --- Output files --------------------------------------------------------------------
  // What glyphwright-cli convert writes for this picture and threshold: the
  // bytes "Create ASCII" and then "Save ASCII" must write.
  std::string ExpectedText(const std::string& picturePath, int threshold) const;

  // The preview glyphwright-cli makes of this picture at this threshold: what
  // the preview control must show after loading it with the trackbar there.
  Pixels PreviewByCli(const std::string& picturePath, int threshold) const;

  // Closes the Notepad windows on "Ascii-Cout.txt"; returns how many there were.
  int CloseNotepads() const;

 private:
  std::string TestName() const;
  std::string FailureShotPath() const;

  std::string work_;
  Process app_;
  HWND main_ = nullptr;
};

}  // namespace e2e
