// Numbered top-level windows: the window table, opening and closing windows.
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "ui/control_ids.h"
#include "ui/window_layer.h"
#include "ui/window_layer_internal.h"

namespace {

// Keeps a table of top-level windows in which a window's number is its index and a null handle
// marks a free entry. InitWindowLayer must run first, since it sizes the table and fills the class
// template that OpenAppWindow copies for each window's own class. Opening a number closes its
// earlier window, then registers the class, creates the window and builds its Tab accelerators.
// The lookups at the end search the same table by handle, so the event code can get from a window
// to its number or accelerators.
struct AcceleratorTableDeleter {
  using pointer = HACCEL;
  void operator()(HACCEL table) const { DestroyAcceleratorTable(table); }
};
using UniqueAcceleratorTable = std::unique_ptr<HACCEL, AcceleratorTableDeleter>;

struct WindowSlot {
  HWND window = nullptr;  // nullptr: the number is free
  std::vector<ACCEL> accelerators;
  UniqueAcceleratorTable accelerator_table;
};

constexpr std::size_t kInitialWindowSlots = 10;
constexpr std::size_t kWindowSlotsBeyond = 30;

HINSTANCE g_instance = nullptr;
std::vector<WindowSlot> g_windows;
HWND g_current_window = nullptr;
WNDCLASSA g_class_template{};

std::string WindowClassName(int number) { return "WindowClass_" + std::to_string(number); }

WindowSlot* SlotOf(HWND window) {
  // Free slots hold nullptr, so without this test a null handle would match the first free slot.
  if (window == nullptr) return nullptr;
  for (WindowSlot& slot : g_windows) {
    if (slot.window == window) return &slot;
  }
  return nullptr;
}

// One step of closing: the window, its class and its accelerators.
void CloseWindowSlot(int number) {
  // The index is not checked here: callers pass a number that EnsureWindowSlot accepted or one
  // below the table size.
  WindowSlot& slot = g_windows[static_cast<std::size_t>(number)];
  if (slot.window == nullptr) return;
  // An owned window hands the activation back to its owner before it goes.
  if (HWND owner = GetWindow(slot.window, GW_OWNER)) SetActiveWindow(owner);
  // The window goes before its class, because Windows refuses to unregister a class that still has
  // windows. The slot keeps the handle until the end, so messages sent during destruction still
  // find it.
  DestroyWindow(slot.window);
  UnregisterClassA(WindowClassName(number).c_str(), g_instance);
  slot.accelerators.clear();
  slot.accelerator_table.reset();
  slot.window = nullptr;
}

bool EnsureWindowSlot(int number) {
  if (number < 0) return false;
  const auto index = static_cast<std::size_t>(number);
  if (index < g_windows.size()) return true;
  try {
    // Grows past the requested number: with 10 slots, number 10 gives 40, enough for 0 to 39.
    // Growth can move the slots, so no WindowSlot reference may be held across this call.
    g_windows.resize(index + kWindowSlotsBeyond);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace

HINSTANCE LayerInstance() { return g_instance; }

void InitWindowLayer() {
  g_instance = GetModuleHandleA(nullptr);
  InitControlLayer();

  g_windows.clear();
  g_windows.resize(kInitialWindowSlots);
  g_current_window = nullptr;

  g_class_template = WNDCLASSA{};
  // Without this style Windows sends no double-click messages to the window.
  g_class_template.style = CS_DBLCLKS;
  g_class_template.lpfnWndProc = LayerWindowProc;
  g_class_template.hInstance = g_instance;
  // The executable carries no icon resource, so the system default is shown.
  g_class_template.hIcon = LoadIconA(g_instance, MAKEINTRESOURCEA(1));
  g_class_template.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  // A system colour used as a class brush must be given as its index plus one.
  g_class_template.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  g_class_template.lpszClassName = "TemplateClass";
  RegisterClassA(&g_class_template);
}

HWND OpenAppWindow(int number, int x, int y, int width, int height, DWORD style_flags,
                   const std::string& title) {
  if (!EnsureWindowSlot(number)) return nullptr;
  CloseWindowSlot(number);

  const std::string class_name = WindowClassName(number);
  WNDCLASSA window_class = g_class_template;
  window_class.lpszClassName = class_name.c_str();
  RegisterClassA(&window_class);

  const DWORD style = style_flags | WS_VISIBLE;
  // x and y place the outer corner; width and height are the client area.
  RECT outer{x, y, x + width, y + height};
  // Grows the client rectangle by the frame, without a menu. With 8-pixel side borders, a width of
  // 300 becomes 316; only the resulting size is used, not the shifted corner.
  AdjustWindowRect(&outer, style, FALSE);
  HWND window = CreateWindowExA(0, class_name.c_str(), title.c_str(), style, x, y, outer.right - outer.left,
                                outer.bottom - outer.top, nullptr, nullptr, g_instance, nullptr);
  if (window == nullptr) return nullptr;

  WindowSlot& slot = g_windows[static_cast<std::size_t>(number)];
  // Messages sent while CreateWindowExA runs arrive before this, so the table lookups do not know
  // the window yet.
  slot.window = window;
  g_current_window = window;
  slot.accelerators = {
      ACCEL{FVIRTKEY | FNOINVERT, VK_TAB, CMD_FOCUS_NEXT},
      ACCEL{FVIRTKEY | FNOINVERT | FSHIFT, VK_TAB, CMD_FOCUS_PREV},
  };
  slot.accelerator_table.reset(
      CreateAcceleratorTableA(slot.accelerators.data(), static_cast<int>(slot.accelerators.size())));
  return window;
}

HWND CurrentWindowHandle() { return g_current_window; }

void CloseAllWindows() {
  // The counter is signed so that it can reach -1 and end the loop; an empty table starts there.
  for (int number = static_cast<int>(g_windows.size()) - 1; number >= 0; --number) {
    CloseWindowSlot(number);
  }
}

bool IsLayerWindow(HWND window) { return SlotOf(window) != nullptr; }

HACCEL AcceleratorsOf(HWND window) {
  WindowSlot* slot = SlotOf(window);
  return slot != nullptr ? slot->accelerator_table.get() : nullptr;
}

int WindowNumberOf(HWND window) {
  if (window == nullptr) return -1;
  for (std::size_t number = 0; number < g_windows.size(); ++number) {
    if (g_windows[number].window == window) return static_cast<int>(number);
  }
  return -1;
}
