#pragma once
// The desktop as another program sees it: windows of other processes found by
// title, class and process, their texts and geometry, real mouse and keyboard
// input, and bounded waits. Everything that talks to a window of another
// process goes through SendMessageTimeout, so a hung application fails a
// test instead of hanging it.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace e2e {

// Polls `done` until it holds or `timeoutMs` passes; returns whether it held.
bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs);

// A message sent to a window of another process; `ok` is false when the
// window did not answer within five seconds.
struct SentMessage {
  bool ok = false;
  LRESULT result = 0;
};
SentMessage Send(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// The result of Send, 0 when the window did not answer.
LRESULT SendValue(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

std::string WindowText(HWND window);
std::string ClassName(HWND window);
DWORD ProcessOf(HWND window);
LONG_PTR StyleOf(HWND window);
LONG_PTR ExStyleOf(HWND window);

// Visible top-level windows, in z order, optionally only those of one process.
std::vector<HWND> TopLevelWindows(DWORD processId = 0);
// The visible top-level window of `processId` whose title and class match
// (an empty class matches any), or nullptr.
HWND FindTopLevel(DWORD processId, const std::string& title, const std::string& className = "");

// Rectangles in screen pixels.
RECT WindowRectOf(HWND window);
RECT ClientRectOnScreen(HWND window);
// A child's outer rectangle relative to its parent's client area.
RECT RectInParent(HWND child);
POINT CenterOf(const RECT& rect);

// The window that has the keyboard focus in the thread that owns `window`.
HWND FocusOfThread(HWND window);

// Real input, as from the mouse and the keyboard of the machine.
void ClickAt(POINT screen, bool right = false);
void DoubleClickAt(POINT screen, bool right = false);
void MoveMouseTo(POINT screen);
// Presses the keys in order and releases them in reverse order, all in one
// SendInput call: when a press closes a program, releases sent later would be
// lost and the keys would stay down for the next program.
void PressChord(const std::vector<WORD>& keys);
void PressKey(WORD key);

// Screen-relative position of a client point of `window`.
POINT ClientToScreenPoint(HWND window, int x, int y);

}  // namespace e2e
