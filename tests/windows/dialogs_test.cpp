// The standard dialogs: the message box, the file dialogs' arguments and
// results, the current directory, and the windows disabled around a dialog.
#include <windows.h>

#include <string>

#include "file_dialog_script.h"
#include "message_box_catcher.h"
#include "ui/dialogs.h"
#include "window_test_support.h"

namespace {

// The path has no trailing backslash except at a drive's root, so it can be compared directly with
// folder_.
std::string CurrentDirectory() {
  char path[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, path);
  return path;
}

TEST(ShowMessageTest, ShowsAnOkBoxWithoutIcon) {
  // The catcher has to exist before the call: a message box is modal, and ShowMessage returns only
  // once the box has been answered.
  MessageBoxCatcher catcher;
  EXPECT_EQ(ShowMessage("Error", "You have to load an image first."), IDOK);
  ASSERT_EQ(catcher.boxes().size(), 1u);
  const CaughtMessageBox& box = catcher.boxes().front();
  EXPECT_EQ(box.caption, "Error");
  EXPECT_EQ(box.text, "You have to load an image first.");
  EXPECT_EQ(box.buttons, (std::vector<std::string>{"OK"}));
  EXPECT_FALSE(box.has_icon);
}

// Two buttons instead of the single OK of the default show that the flags reached the box.
TEST(ShowMessageTest, PassesItsFlagsOn) {
  MessageBoxCatcher catcher;
  ShowMessage("Question", "Go on?", MB_YESNO);
  ASSERT_EQ(catcher.boxes().size(), 1u);
  EXPECT_EQ(catcher.boxes().front().buttons.size(), 2u);
}

// --- Windows disabled around a dialog ----------------------------------------

class ThreadWindowsTest : public ::testing::Test {
 protected:
  // Opens one window for each state: in front and enabled, behind and enabled, and disabled by the
  // test itself before any dialog code runs.
  void SetUp() override {
    front_ = OpenAppWindow(4, 0, 0, 100, 100, WS_CAPTION, "front");
    back_ = OpenAppWindow(5, 200, 0, 100, 100, WS_CAPTION, "back");
    disabled_ = OpenAppWindow(6, 400, 0, 100, 100, WS_CAPTION, "already disabled");
    ASSERT_TRUE(front_ && back_ && disabled_);
    EnableWindow(disabled_, FALSE);
    SetForegroundWindow(front_);
    DrainEvents();
    // Windows can refuse a change of foreground window. The tests depend on front_ being the
    // owner, so setup stops here when it isn't.
    ASSERT_EQ(GetForegroundWindow(), front_);
  }
  void TearDown() override {
    CloseAllWindows();
    // Handles what closing the windows left in the queue, so it doesn't reach the next test.
    DrainEvents();
  }
  HWND front_ = nullptr;
  HWND back_ = nullptr;
  HWND disabled_ = nullptr;
};

// Only back_ changes state: disabled by the first call, enabled again by the second. disabled_
// shows that the code remembers which windows it disabled itself instead of enabling whatever it
// finds.
TEST_F(ThreadWindowsTest, OnlyEnabledBackgroundWindowsAreDisabledAndLaterEnabled) {
  EXPECT_EQ(DialogOwnerWindow(), front_) << "the foreground window of this process owns the dialog";
  DisableThreadWindows();
  EXPECT_TRUE(IsWindowEnabled(front_)) << "the owner is left to the dialog";
  EXPECT_FALSE(IsWindowEnabled(back_));
  ReenableThreadWindows();
  EXPECT_TRUE(IsWindowEnabled(back_));
  EXPECT_FALSE(IsWindowEnabled(disabled_)) << "a window disabled before stays disabled";
  ReenableThreadWindows();  // a second call finds nothing left to do
  EXPECT_FALSE(IsWindowEnabled(disabled_));
}

// The same rule through ShowMessage itself: after the box closes, each window is back in the state
// it had before.
TEST_F(ThreadWindowsTest, EveryWindowIsEnabledAgainAfterAMessageBox) {
  MessageBoxCatcher catcher;
  ShowMessage("Error", "You have to create ASCII first.");
  ASSERT_EQ(catcher.boxes().size(), 1u);
  EXPECT_TRUE(IsWindowEnabled(front_));
  EXPECT_TRUE(IsWindowEnabled(back_));
  EXPECT_FALSE(IsWindowEnabled(disabled_));
}

// --- File dialogs --------------------------------------------------------------

class FileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The current directory belongs to the whole process, so it is saved here and put back in
    // TearDown for the tests that follow.
    startDirectory_ = CurrentDirectory();
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    // GetTempPathA returns a path ending in a backslash, so the folder name is appended directly.
    folder_ = std::string(temp) + "gw_dialog_test";
    // The result is ignored because the folder may remain from an earlier run; the assertion on
    // the next line catches a folder that can't be used.
    CreateDirectoryA(folder_.c_str(), nullptr);
    ASSERT_TRUE(SetCurrentDirectoryA(folder_.c_str()));
  }
  void TearDown() override {
    // Leaves the folder first: Windows doesn't remove a directory that is a process's current one.
    SetCurrentDirectoryA(startDirectory_.c_str());
    RemoveDirectoryA(folder_.c_str());
  }
  std::string startDirectory_;
  std::string folder_;
};

struct CancelCase {
  const char* name;
  bool save;
};

// Runs the same cancel check on the open and the save dialog; the save flag is passed straight to
// RunFileDialog.
class CancelledFileDialogTest : public FileDialogTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CancelledFileDialogTest, ReturnsNothingAndLeavesTheCurrentDirectory) {
  const CancelCase& c = GetParam();
  char windows[MAX_PATH] = {};
  GetWindowsDirectoryA(windows, MAX_PATH);
  FileDialogScript script;
  script.browseTo = windows;  // browsing elsewhere first must not move the process
  // A value the dialog never returns, so the empty string expected below must come from the call.
  std::string result = "unset";
  {
    // The driver lives only as long as the dialog call. What it saw is written to script, which is
    // read after the block.
    FileDialogDriver driver(script);
    result = RunFileDialog("Pick one", "", "Text|*.txt", 0, c.save);
  }
  EXPECT_TRUE(script.appeared) << c.name;
  EXPECT_EQ(script.title, "Pick one") << c.name;
  EXPECT_EQ(result, "") << c.name;
  // 0 stands for no choice; confirmed dialogs count their filters from 1.
  EXPECT_EQ(SelectedPatternIndex(), 0) << c.name;
  EXPECT_EQ(CurrentDirectory(), folder_) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, CancelledFileDialogTest,
                         ::testing::Values(CancelCase{"open", false}, CancelCase{"save", true}),
                         [](const ::testing::TestParamInfo<CancelCase>& info) { return std::string(info.param.name); });

// The typed file doesn't exist, yet its name is returned: the open dialog leaves that check to the
// caller.
TEST_F(FileDialogTest, OpenReturnsATypedNameOfAMissingFileInAnExistingFolder) {
  FileDialogScript script;
  script.confirm = true;
  script.typeName = folder_ + "\\missing.png";
  std::string result;
  {
    FileDialogDriver driver(script);
    result = AskOpenFileName("Open", folder_ + "\\start.png", "Image |*.bmp;*.png;*.jpg", 0);
  }
  EXPECT_EQ(script.initialName, "start.png") << "the default path's file name fills the field";
  EXPECT_EQ(result, script.typeName);
  // The three wildcards joined by semicolons form a single filter, so the only possible position
  // is 1.
  EXPECT_EQ(SelectedPatternIndex(), 1);
}

TEST_F(FileDialogTest, SaveReturnsANameWithoutExtensionUnchangedInTheDefaultFolder) {
  // A wildcard default name is dropped; the folder still applies.
  FileDialogScript script;
  script.confirm = true;
  // A bare name, so the folder in the result has to come from the default path. No extension is
  // added to it.
  script.typeName = "notes";
  std::string result;
  {
    FileDialogDriver driver(script);
    result = AskSaveFileName("Save", folder_ + "\\*.txt", "Text|*.txt|All|*.*", 1);
  }
  EXPECT_EQ(script.initialName, "");
  EXPECT_EQ(result, folder_ + "\\notes");
  // The position goes in counted from 0 and comes out counted from 1: 1 in, 2 out.
  EXPECT_EQ(SelectedPatternIndex(), 2) << "pattern position 1 is the second filter";
  EXPECT_EQ(CurrentDirectory(), folder_);
}

}  // namespace
