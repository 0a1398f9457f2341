/*
 * Wraps Win32 calls so that test code can find, read and drive windows of another process. Lookups
 * run from TopLevelWindows through CollectTopLevel to FindTopLevel, which hands back plain HWNDs
 * that this code neither owns nor closes. Window texts and control values go through Send, which
 * limits how long an answer may take. Mouse and keyboard helpers build INPUT records and pass them
 * on in one SendInputs call per gesture, so they act on the desktop's real pointer and focus.
 */
#include "desktop.h"

namespace e2e {

namespace {

constexpr UINT kAnswerTimeoutMs = 5000;

// Carries the filter in and the matches out through the single LPARAM of EnumWindows. A processId
// of 0 lets every process through.
struct WindowSearch {
  DWORD processId;
  std::vector<HWND> found;
};

// Returns TRUE even for windows it skips, because FALSE would end the enumeration early.
BOOL CALLBACK CollectTopLevel(HWND window, LPARAM param) {
  auto& search = *reinterpret_cast<WindowSearch*>(param);
  if (!IsWindowVisible(window)) return TRUE;
  if (search.processId != 0 && ProcessOf(window) != search.processId) return TRUE;
  search.found.push_back(window);
  return TRUE;
}

// Every mouse input carries its own absolute position: a button press that
// relied on an earlier SetCursorPos could land where the application's own
// late pointer-motion events put the cursor back.
INPUT MouseInput(POINT screen, DWORD flags) {
  // Absolute coordinates without MOUSEEVENTF_VIRTUALDESK refer to the primary screen, so its size
  // is the divisor. On a screen 1280 wide, x = 640 becomes 32768.
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  INPUT input{};
  input.type = INPUT_MOUSE;
  // Normalised to 0..65535; rounded so the pixel comes back exactly.
  input.mi.dx = static_cast<LONG>((static_cast<LONGLONG>(screen.x) * 65536 + width / 2) / width);
  // The 64-bit product matters: a coordinate of 32768 times 65536 no longer fits a LONG.
  input.mi.dy = static_cast<LONG>((static_cast<LONGLONG>(screen.y) * 65536 + height / 2) / height);
  // MOUSEEVENTF_MOVE makes dx and dy count in button events too; with flags of 0 the input is a
  // plain move.
  input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  return input;
}

INPUT KeyInput(WORD key, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  // The virtual key still decides which key it is, as KEYEVENTF_SCANCODE is not set; the scan code
  // only travels along.
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return input;
}

void SendInputs(std::vector<INPUT> inputs) {
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

}  // namespace

// The condition is tested before the clock, so it runs at least once even with a timeout of 0, and
// once more after the last sleep. The time `done` itself takes is not bounded here.
bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  for (;;) {
    if (done()) return true;
    if (GetTickCount64() > deadline) return false;
    Sleep(20);
  }
}

SentMessage Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR result = 0;
  SentMessage sent;
  // SMTO_ABORTIFHUNG gives up early on a window the system already regards as hung.
  sent.ok = SendMessageTimeoutA(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kAnswerTimeoutMs, &result) != 0;
  sent.result = static_cast<LRESULT>(result);
  return sent;
}

// A 0 may be a real answer or silence; a caller that must tell them apart needs Send.
LRESULT SendValue(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const SentMessage sent = Send(window, message, wParam, lParam);
  return sent.ok ? sent.result : 0;
}

std::string WindowText(HWND window) {
  // WM_GETTEXT is carried across processes; GetWindowText would not ask a
  // control of another process for its text.
  char text[4096] = {};
  // The size includes the terminator, so longer texts are cut to 4095 characters. Without an
  // answer the zeroed buffer yields an empty string.
  Send(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
  return text;
}

std::string ClassName(HWND window) {
  char name[256] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

DWORD ProcessOf(HWND window) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  return process;
}

LONG_PTR StyleOf(HWND window) { return GetWindowLongPtrA(window, GWL_STYLE); }
LONG_PTR ExStyleOf(HWND window) { return GetWindowLongPtrA(window, GWL_EXSTYLE); }

std::vector<HWND> TopLevelWindows(DWORD processId) {
  WindowSearch search{processId, {}};
  EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND FindTopLevel(DWORD processId, const std::string& title, const std::string& className) {
  for (HWND window : TopLevelWindows(processId)) {
    // The class is compared first because reading it sends no message, while WindowText may wait
    // for each window.
    if (!className.empty() && ClassName(window) != className) continue;
    if (WindowText(window) == title) return window;
  }
  return nullptr;
}

RECT WindowRectOf(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

RECT ClientRectOnScreen(HWND window) {
  RECT rect{};
  GetClientRect(window, &rect);
  // A RECT is laid out as two POINTs, hence the cast and the count of 2; nullptr stands for the
  // screen.
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

RECT RectInParent(HWND child) {
  RECT rect = WindowRectOf(child);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

POINT CenterOf(const RECT& rect) { return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }

HWND FocusOfThread(HWND window) {
  // GetFocus would only see the calling thread's own queue. The result is also nullptr when that
  // thread has no focused window.
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

void MoveMouseTo(POINT screen) { SendInputs({MouseInput(screen, 0)}); }

void ClickAt(POINT screen, bool right) {
  const DWORD down = right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
  const DWORD up = right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
  SendInputs({MouseInput(screen, 0), MouseInput(screen, down), MouseInput(screen, up)});
}

void DoubleClickAt(POINT screen, bool right) {
  const DWORD down = right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
  const DWORD up = right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
  // One batch keeps both clicks on the same pixel and close enough in time to count as a double
  // click.
  SendInputs({MouseInput(screen, 0), MouseInput(screen, down), MouseInput(screen, up), MouseInput(screen, down),
              MouseInput(screen, up)});
}

void PressChord(const std::vector<WORD>& keys) {
  std::vector<INPUT> inputs;
  for (WORD key : keys) inputs.push_back(KeyInput(key, false));
  // For {VK_MENU, VK_F4} this gives Alt down, F4 down, F4 up, Alt up.
  for (auto key = keys.rbegin(); key != keys.rend(); ++key) inputs.push_back(KeyInput(*key, true));
  SendInputs(std::move(inputs));
}

void PressKey(WORD key) { PressChord({key}); }

POINT ClientToScreenPoint(HWND window, int x, int y) {
  POINT point{x, y};
  ClientToScreen(window, &point);
  return point;
}

}  // namespace e2e
