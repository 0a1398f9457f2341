// Tab and Shift+Tab: the focus moves among the enabled, visible tab stops of
// the active window in the order the controls were created.
#include <algorithm>
#include <new>
#include <vector>

#include "ui/window_layer_internal.h"

namespace {

BOOL CALLBACK CollectTabStop(HWND child, LPARAM context) {
  auto& candidates = *reinterpret_cast<std::vector<HWND>*>(context);
  const bool tab_stop = (GetWindowLongPtrA(child, GWL_STYLE) & WS_TABSTOP) != 0;
  if (tab_stop && IsWindowEnabled(child) && IsWindowVisible(child)) candidates.push_back(child);
  return TRUE;
}

}  // namespace

void MoveFocus(bool forward) {
  HWND active = GetActiveWindow();
  if (active == nullptr) return;
  try {
    // EnumChildWindows visits descendants in creation order for controls that
    // were never reordered.
    std::vector<HWND> candidates;
    EnumChildWindows(active, CollectTabStop, reinterpret_cast<LPARAM>(&candidates));
    if (candidates.empty()) return;

    HWND focused = GetFocus();
    const bool has_current = focused != nullptr && IsChild(active, focused);
    const auto current = has_current ? std::find(candidates.begin(), candidates.end(), focused) : candidates.end();
    const bool current_is_candidate = current != candidates.end();

    if (forward) {
      if (!has_current) {
        SetFocus(candidates.front());
      } else if (current_is_candidate) {
        const auto next = std::next(current);
        SetFocus(next != candidates.end() ? *next : candidates.front());
      }
      // A focused window that is no tab stop keeps the focus.
    } else if (current_is_candidate && current != candidates.begin()) {
      SetFocus(*std::prev(current));
    } else {
      SetFocus(candidates.back());
    }
  } catch (const std::bad_alloc&) {
    // Called from a window procedure: out of memory the focus just stays.
  }
}
