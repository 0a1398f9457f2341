// Events of the window layer: what each kind of message reports, the pending
// event, and Tab navigation through the accelerator table.
#include <windows.h>

#include <commctrl.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "ui/control_ids.h"
#include "window_test_support.h"

namespace {

class EventsTest : public LayerWindowTest {
 protected:
  void SetUp() override {
    LayerWindowTest::SetUp();
    if (HasFatalFailure()) return;
    DrainEvents();
  }

  // Polls one event at a time until `seen` holds for one or the time runs
  // out. Nothing else polls meanwhile: an event taken by another poll (as a
  // pump around the predicate would take every second one) would be lost.
  static bool PollUntil(const std::function<bool(int code)>& seen, DWORD timeoutMs = 2000) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
      const int code = PollEvent();
      if (seen(code)) return true;
      if (GetTickCount64() > deadline) return false;
      if (code == EVENT_NONE) MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
  }

  // Polls until an event with this code arrives; returns whether it did.
  static bool PollFor(int code) {
    return PollUntil([&](int polled) { return polled == code; });
  }

  // Every event the queued messages make, up to the first empty poll.
  static std::vector<int> PollAll() {
    std::vector<int> codes;
    PollUntil([&](int code) {
      if (code == EVENT_NONE) return true;
      codes.push_back(code);
      return false;
    });
    return codes;
  }
};

TEST_F(EventsTest, PollOnAnEmptyQueueReturnsNoneAtOnce) {
  const ULONGLONG start = GetTickCount64();
  EXPECT_EQ(PollEvent(), EVENT_NONE);
  EXPECT_EQ(PollEvent(), EVENT_NONE);
  EXPECT_LT(GetTickCount64() - start, 500u);
}

TEST_F(EventsTest, ANewWindowReportsItsActivationOrSizeBeforeAnyMessage) {
  CloseAllWindows();
  DrainEvents();
  ASSERT_NE(OpenAppWindow(6, 50, 50, 100, 100, WS_CAPTION, "fresh"), nullptr);
  const int code = PollEvent();
  EXPECT_TRUE(code == EVENT_ACTIVATE || code == EVENT_SIZE) << code;
  EXPECT_EQ(LastEventWindow(), 6);
}

TEST_F(EventsTest, AButtonPressIsAControlEventOfTypeZero) {
  HWND button = CreatePushButton(8, 6, 360, 87, 27, "Load image");
  ASSERT_NE(button, nullptr);
  DrainEvents();
  PostMessageA(button, BM_CLICK, 0, 0);
  ASSERT_TRUE(PollFor(EVENT_CONTROL));
  EXPECT_EQ(LastEventControl(), 8);
  EXPECT_EQ(LastEventType(), 0);
  EXPECT_EQ(LastEventWindow(), kWindowNumber);
}

TEST_F(EventsTest, MovingTheTrackBarIsAControlEventWithoutType) {
  HWND button = CreatePushButton(1, 291, 393, 84, 24, "Create ASCII");
  HWND bar = CreateTrackBar(3, 297, 21, 30, 294, 0, 733, TBS_VERT);
  ASSERT_NE(bar, nullptr);
  SetControlState(3, 366);
  DrainEvents();
  // A button press first, so a stale type of 0 would show.
  PostMessageA(button, BM_CLICK, 0, 0);
  ASSERT_TRUE(PollFor(EVENT_CONTROL));
  ASSERT_EQ(LastEventType(), 0);

  SetFocus(bar);
  DrainEvents();
  PostMessageA(bar, WM_KEYDOWN, VK_UP, 0);
  ASSERT_TRUE(PollFor(EVENT_CONTROL));
  EXPECT_EQ(LastEventControl(), 3);
  EXPECT_EQ(LastEventType(), -1);
  EXPECT_EQ(LastEventWindow(), kWindowNumber);
  EXPECT_EQ(GetControlState(3), 367) << "the up key moves the value up";
}

TEST_F(EventsTest, ImageViewClicksReportTheirType) {
  HBITMAP bitmap = CreateBitmap(20, 20, 1, 32, nullptr);
  HWND view = CreateImageView(2, 3, 30, 20, 20, bitmap, WS_EX_CLIENTEDGE);
  ASSERT_NE(view, nullptr);
  DrainEvents();

  struct Click {
    const char* name;
    std::vector<UINT> messages;
    std::vector<int> types;  // of the control events, in order
  };
  const std::array<Click, 4> clicks{{
      // A single left click reaches the static control, which notifies STN_CLICKED.
      {"left_click", {WM_LBUTTONDOWN, WM_LBUTTONUP}, {0}},
      {"left_double_click", {WM_LBUTTONDBLCLK}, {2}},
      {"right_click", {WM_RBUTTONDOWN, WM_RBUTTONUP}, {1}},
      // The release that ends a right double click is swallowed.
      {"right_double_click", {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, WM_RBUTTONUP}, {1, 3}},
  }};
  for (const Click& click : clicks) {
    for (UINT message : click.messages) PostMessageA(view, message, 0, MAKELPARAM(5, 5));
    std::vector<int> types;
    PollUntil([&](int code) {
      if (code == EVENT_CONTROL) {
        types.push_back(LastEventType());
        EXPECT_EQ(LastEventControl(), 2) << click.name;
      }
      return code == EVENT_NONE;
    });
    EXPECT_EQ(types, click.types) << click.name;
  }
  DestroyWindow(view);
  DeleteObject(bitmap);
}

TEST_F(EventsTest, TheCloseBoxReportsCloseAndTheWindowStays) {
  PostMessageA(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
  ASSERT_TRUE(PollFor(EVENT_CLOSE));
  EXPECT_EQ(LastEventWindow(), kWindowNumber);
  EXPECT_TRUE(IsWindow(window_));
  EXPECT_TRUE(IsWindowVisible(window_));
}

TEST_F(EventsTest, AMessageThatRecordsNothingReportsItsOwnNumber) {
  PostMessageA(window_, WM_APP + 7, 0, 0);
  EXPECT_TRUE(PollFor(WM_APP + 7));
  PostMessageA(window_, WM_LBUTTONDOWN, 0, MAKELPARAM(200, 5));
  EXPECT_TRUE(PollFor(WM_LBUTTONDOWN));
}

TEST_F(EventsTest, AnEventOfAWindowNoLongerOpenHasNoWindowNumber) {
  PostMessageA(window_, WM_APP + 1, 0, 0);
  ASSERT_TRUE(PollFor(WM_APP + 1));
  ASSERT_EQ(LastEventWindow(), kWindowNumber);
  CloseAllWindows();
  EXPECT_EQ(LastEventWindow(), -1);
}

// --- Tab and Shift+Tab -----------------------------------------------------------

class FocusTest : public EventsTest {
 protected:
  void SetUp() override {
    EventsTest::SetUp();
    if (HasFatalFailure()) return;
    // The main window's controls: tab stops are the buttons and the trackbar.
    CreateProgressBar(0, 3, 393, 279, 24, 0, 100);
    CreateTextLabel(7, 3, 312, 279, 13, "0%", SS_CENTER);
    CreatePushButton(1, 291, 393, 84, 24, "Create ASCII");
    CreateTrackBar(3, 297, 21, 30, 294, 0, 733, TBS_VERT);
    CreateTextLabel(4, 327, 27, 51, 27, "dark");
    CreatePushButton(8, 6, 360, 87, 27, "Load image");
    CreatePushButton(9, 99, 360, 87, 27, "Save ASCII");
    CreatePushButton(10, 192, 360, 87, 27, "Show ASCII");
    CreatePushButton(11, 6, 330, 273, 27, "black-white-image preview");
    SetForegroundWindow(window_);
    SetActiveWindow(window_);
    ASSERT_EQ(GetActiveWindow(), window_);
    SetFocus(nullptr);
    DrainEvents();
  }

  void TearDown() override {
    SetShift(false);
    EventsTest::TearDown();
  }

  // The accelerator table reads the thread's key state.
  static void SetShift(bool down) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[VK_SHIFT] = down ? 0x80 : 0;
    SetKeyboardState(keys);
  }

  // Posts Tab (with or without Shift) and returns the number of the control
  // that has the focus afterwards, -1 for none.
  int PressTab(bool shift) {
    SetShift(shift);
    PostMessageA(GetFocus() != nullptr ? GetFocus() : window_, WM_KEYDOWN, VK_TAB, 0);
    DrainEvents();
    SetShift(false);
    HWND focused = GetFocus();
    return focused != nullptr && focused != window_ ? static_cast<int>(GetWindowLongPtrA(focused, GWLP_ID)) : -1;
  }
};

TEST_F(FocusTest, TabVisitsTheTabStopsInCreationOrderAndWraps) {
  std::vector<int> visited;
  for (int i = 0; i < 7; ++i) visited.push_back(PressTab(false));
  EXPECT_EQ(visited, (std::vector<int>{1, 3, 8, 9, 10, 11, 1}));
}

TEST_F(FocusTest, ShiftTabGoesBackwardsAndWraps) {
  std::vector<int> visited;
  for (int i = 0; i < 7; ++i) visited.push_back(PressTab(true));
  EXPECT_EQ(visited, (std::vector<int>{11, 10, 9, 8, 3, 1, 11}));
}

TEST_F(FocusTest, DisabledAndHiddenControlsAreSkipped) {
  EnableWindow(GetDlgItem(window_, 3), FALSE);
  ShowWindow(GetDlgItem(window_, 9), SW_HIDE);
  std::vector<int> visited;
  for (int i = 0; i < 5; ++i) visited.push_back(PressTab(false));
  EXPECT_EQ(visited, (std::vector<int>{1, 8, 10, 11, 1}));
}

TEST_F(FocusTest, AFocusedWindowThatIsNoTabStop) {
  HWND label = GetDlgItem(window_, 4);
  SetFocus(label);
  ASSERT_EQ(GetFocus(), label);
  EXPECT_EQ(PressTab(false), 4) << "Tab leaves the focus where it is";
  EXPECT_EQ(PressTab(true), 11) << "Shift+Tab goes to the last tab stop";
}

TEST_F(FocusTest, FocusCommandsMoveTheFocusWithoutAnEvent) {
  PostMessageA(window_, WM_COMMAND, CMD_FOCUS_PREV, 0);
  const std::vector<int> codes = PollAll();
  EXPECT_EQ(GetFocus(), GetDlgItem(window_, 11));
  EXPECT_FALSE(codes.empty()) << "the command message was polled";
  for (int code : codes) EXPECT_NE(code, EVENT_CONTROL);
}

}  // namespace
