#pragma once
// The bad, odd and extreme pictures of tests/robustness/make_bad_inputs.py,
// as its manifest describes them, and the fixture of the scenarios that feed
// them to the application. CTest names their folder in GW_BAD_INPUTS (a
// Windows path); without it those scenarios are skipped.
#include <windows.h>

#include <string>
#include <vector>

#include "app_test.h"
#include "pictures.h"

namespace e2e {

struct BadInput {
  std::string name;  // as the table names the case
  std::string path;  // full Windows path; the file may not exist (the missing-file case)
  bool loads = false;
  int width = 0;  // when it loads
  int height = 0;
  bool heldOpen = false;  // must be held open without sharing while it is loaded
};

// The folder GW_BAD_INPUTS names, or "" when it is not set.
std::string BadInputsFolder();
// The cases of the manifest in `folder`; empty when it cannot be read.
std::vector<BadInput> ReadBadInputs(const std::string& folder);

// A file the system refuses to write, made by the test harness where the
// read-only attribute does not protect a file (Wine run by root): the
// Windows path in GW_READ_ONLY_FILE, or "".
std::string ReadOnlyFileFromHarness();

// The black-and-white preview glyphwright-cli makes of `picture` at
// `threshold`: what the preview control must show after loading it. Kept in
// `scratchFolder` as expected-<picture's name>.ppm; an empty picture when the
// program fails.
Pixels ExpectedPreview(const std::string& picture, int threshold, const std::string& scratchFolder);

// Holds a file open for reading with share mode 0, as another program that
// has it open exclusively: no other open of it succeeds until the end of the scope.
class HeldOpenFile {
 public:
  explicit HeldOpenFile(const std::string& path);
  ~HeldOpenFile();
  HeldOpenFile(const HeldOpenFile&) = delete;
  HeldOpenFile& operator=(const HeldOpenFile&) = delete;
  bool held() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

inline const std::string kLoadFailedText = "The program wasn't able to load the image\nName: ";
inline const std::string kCannotCreateText = "It wasn't possible to create a Cout-File.\n";

class BadInputsAppTest : public AppTest {
 protected:
  static constexpr DWORD kConversionTimeoutMs = 120000;
  // The largest picture that loads keeps the application busy for seconds,
  // a minute on a loaded machine.
  static constexpr DWORD kLoadTimeoutMs = 300000;

  // Skips the scenario when GW_BAD_INPUTS is not set.
  void SetUp() override;

  // The case named `name`; fails the test when there is none.
  const BadInput& Input(const std::string& name) const;

  // Presses "Create ASCII" and waits until it has finished.
  void CreateAscii(DWORD timeoutMs = kConversionTimeoutMs);
  // "Save ASCII" to `path` through the save dialog.
  void ChooseSavePath(const std::string& path);
  // Saves and expects exactly `text` in the file.
  void SaveAndExpect(const std::string& path, const std::string& text);
  // The application is still there and answers.
  void ExpectAlive(const std::string& after);

  // Presses "Load image" for a picture that `loads` or must fail. A load is
  // awaited (two pictures may give the same preview); a failure is seen by
  // its box, which takes the focus so fast that the wait for the press
  // could miss it.
  void PressLoadImage(bool loads);
  // After a press of "Load image" (or a choice in the open dialog): the
  // preview shows `expectedPreview` within the time and no box is open.
  bool ExpectLoaded(const Pixels& expectedPreview, DWORD timeoutMs = kLoadTimeoutMs);
  // ... or the error box names `path` and the preview still shows `previewBefore`.
  void ExpectLoadFailed(const std::string& path, const Pixels& previewBefore);
  // The preview `input` must give, or nothing when it must fail. Asked for
  // before the press: a busy application answers no question about its slider.
  Pixels ExpectedPreviewOf(const BadInput& input) const;
  // Either, as `input` says; returns what happened, for the table.
  std::string ExpectOutcome(const BadInput& input, const Pixels& previewBefore, const Pixels& expectedPreview);

  std::vector<BadInput> inputs_;
};

}  // namespace e2e
