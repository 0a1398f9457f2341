#include "window_test_support.h"

#include "ui/control_ids.h"

namespace {

// The window and control layer comes up once per test program, as at start-up.
class WindowLayerEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { InitWindowLayer(); }
  void TearDown() override { CloseAllWindows(); }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new WindowLayerEnvironment);

}  // namespace

bool PumpEventsUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  while (!done()) {
    if (GetTickCount64() > deadline) return false;
    if (PollEvent() == EVENT_NONE) MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}

void DrainEvents() {
  // A bound keeps a window that keeps posting from hanging the test.
  for (int i = 0; i < 10000 && PollEvent() != EVENT_NONE; ++i) {
  }
}

void LayerWindowTest::SetUp() {
  window_ = OpenAppWindow(kWindowNumber, 100, 100, 382, 423, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, "Layer test");
  ASSERT_NE(window_, nullptr);
  ASSERT_EQ(SetControlParent(CurrentWindowHandle()), window_);
}

void LayerWindowTest::TearDown() {
  CloseAllWindows();
  DrainEvents();
}
