#pragma once
// A layer window for tests of the window and control layer, and bounded
// message pumping.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>

#include "ui/window_layer.h"

// Pumps the thread's messages through PollEvent until `done` holds or the
// time runs out; returns whether it held. Never blocks.
bool PumpEventsUntil(const std::function<bool()>& done, DWORD timeoutMs = 2000);
// Polls until the queue and the pending event are empty.
void DrainEvents();

// Opens layer window kWindowNumber with the main window's style and makes it
// the parent of new controls; closes every window afterwards.
class LayerWindowTest : public ::testing::Test {
 protected:
  static constexpr int kWindowNumber = 4;  // not 0: the table must not rely on it
  void SetUp() override;
  void TearDown() override;
  HWND window_ = nullptr;
};
