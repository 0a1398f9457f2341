// gw_e2e_driver: starts the real glyphwright.exe and works it from outside,
// as a person at the machine would: it finds the window by its title, reads
// its geometry and its controls by control number, clicks buttons with the
// mouse, types Tab and other keys, answers message boxes, types names into
// the open and save dialogs, reads the preview's pixels off the screen,
// closes the Notepad windows the application opens and reads the exit code.
//
// Running it
//   gw_e2e_driver --app=PATH\glyphwright.exe --cli=PATH\glyphwright-cli.exe
//                 --out=FOLDER [googletest flags such as --gtest_filter=...]
//   CTest runs it as the test "e2e" (tests/e2e/CMakeLists.txt), under wine64
//   in the X display and Wine prefix the test script prepares. Paths may be
//   relative or in Unix form (/work/..., Wine's drive Z:). Each scenario gets an
//   empty folder FOLDER\work\<suite>.<test> (kept afterwards for a look);
//   screenshots go to FOLDER\screenshots (the whole screen as
//   <suite>.<test>-at-failure.png when a scenario fails).
//
// Adding a scenario
//   Derive from e2e::AppTest (app_test.h) with TEST_F, in a file of its own
//   or beside related ones; the CMake glob picks up new files. A scenario:
//     1. writes what it needs into WorkDir(): WritePicture (BMP, PNG or
//        JPEG; pictures with known pixels in test_pictures.h), WriteFileBytes;
//     2. ASSERT_NO_FATAL_FAILURE(StartApp("parameters", directory));
//     3. works the window: Press(kLoadImage), PressAndWaitTaken(kCreateAscii)
//        when the effect cannot be told from the screen before, PressKey /
//        PressChord after ActivateMainWindow(), ExpectErrorBox("text"),
//        ExpectFileDialog(title) then Choose / BrowseTo / Cancel,
//        WaitForStatus("Finished", ms);
//     4. checks what a user sees or gets: ControlText, TrackbarValue,
//        ProgressPosition, PreviewShot() against Thresholded(picture, t) or
//        PreviewByCli(picture, t), files against ExpectedText(picture, t)
//        (read with ReadFileOnceWritten: the application writes after its
//        dialog has closed), SaveScreenshot("name") to look at;
//     5. may close the window (close box, Alt+F4) and check WaitForExit().
//   TearDown closes the Notepad windows on "Ascii-Cout.txt" and ends the
//   application by force if the scenario left it running, so a failing
//   scenario does not disturb the next one.
//
// Waiting
//   Every wait polls with a deadline (WaitUntil, desktop.h) and every message
//   to another process is sent with a timeout: a stuck application fails the
//   scenario, it does not hang the run. Scenarios run one after another: they
//   share one display, one mouse and one keyboard focus.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "app_test.h"

namespace {

// An absolute Windows path: the scenarios start programs in other folders.
// Wine shows the Unix root as drive Z:.
std::string WindowsPath(std::string path) {
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  char full[MAX_PATH * 4] = {};
  const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  return length > 0 && length < sizeof full ? std::string(full, length) : path;
}

bool TakeOption(const char* arg, const char* name, std::string& value) {
  const size_t length = std::strlen(name);
  if (std::strncmp(arg, name, length) != 0 || arg[length] != '=') return false;
  value = WindowsPath(arg + length + 1);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  e2e::DriverSettings& settings = e2e::Settings();
  for (int i = 1; i < argc; ++i) {
    if (TakeOption(argv[i], "--app", settings.app) || TakeOption(argv[i], "--cli", settings.cli) ||
        TakeOption(argv[i], "--out", settings.out)) {
      continue;
    }
    std::fprintf(stderr, "gw_e2e_driver: unknown argument '%s'\n", argv[i]);
    return 2;
  }
  if (settings.app.empty() || settings.cli.empty() || settings.out.empty()) {
    std::fprintf(stderr, "usage: gw_e2e_driver --app=glyphwright.exe --cli=glyphwright-cli.exe --out=FOLDER\n");
    return 2;
  }
  return RUN_ALL_TESTS();
}
