// Numbered child controls: the control table, the five constructors and the
// per-kind value operations.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "ui/window_layer.h"
#include "ui/window_layer_internal.h"

namespace {

// Keeps child controls in one table indexed by control number, so callers name a control by number
// and a window message finds its slot from the window's own id. The constructors all go through
// CreateControl, which destroys any control under the same number, creates the window under the
// current parent and puts its own window procedure in front of the class one. SetControlState,
// GetControlState and SetControlText then act through the slot's ops table. InitControlLayer and
// SetControlParent must run before the first control is created, because each one is created as a
// child window.
constexpr std::size_t kInitialControlSlots = 30;
constexpr std::size_t kControlSlotsBeyond = 30;
constexpr int kTrackBarLimit = 10000;

std::vector<ControlSlot> g_controls;
HWND g_control_parent = nullptr;
HFONT g_control_font = nullptr;

// Returns null for a negative number, a number past the table and an empty slot alike. The pointer
// goes stale when EnsureControlSlot grows the table, so it must not be kept across a creation.
ControlSlot* LiveSlot(int number) {
  if (number < 0 || static_cast<std::size_t>(number) >= g_controls.size()) return nullptr;
  ControlSlot& slot = g_controls[static_cast<std::size_t>(number)];
  return slot.window != nullptr ? &slot : nullptr;
}

bool EnsureControlSlot(int number) {
  if (number < 0) return false;
  const auto index = static_cast<std::size_t>(number);
  if (index < g_controls.size()) return true;
  try {
    // Grows past the requested index, so later numbers fit without another resize: number 30 on
    // the initial 30 slots gives 60, enough for numbers 0 to 59.
    g_controls.resize(index + kControlSlotsBeyond);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Labels, buttons, progress bars and trackbars: free the slot when the
// control goes, pass everything on.
LRESULT CALLBACK CommonControlProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCDESTROY) {
    // The order matters: CallPreviousProc takes the previous procedure from the slot, so the slot
    // may be emptied only after this last message has been passed on.
    const LRESULT result = CallPreviousProc(control, message, wParam, lParam);
    ReleaseControlSlot(control);
    return result;
  }
  return CallPreviousProc(control, message, wParam, lParam);
}

// --- Kind operations ---------------------------------------------------------

INT_PTR GetButtonCheck(HWND control) { return SendMessageA(control, BM_GETCHECK, 0, 0); }
void SetButtonCheck(HWND control, INT_PTR value) {
  SendMessageA(control, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

INT_PTR GetProgressPosition(HWND control) { return SendMessageA(control, PBM_GETPOS, 0, 0); }
void SetProgressPosition(HWND control, INT_PTR value) {
  SendMessageA(control, PBM_SETPOS, static_cast<WPARAM>(value), 0);
}

void ShowImage(HWND control, INT_PTR image) { SendMessageA(control, STM_SETIMAGE, IMAGE_BITMAP, image); }

// The style is read at every call, so a trackbar turned vertical later maps too.
bool IsVerticalTrackBar(HWND control) { return (GetWindowLongPtrA(control, GWL_STYLE) & TBS_VERT) != 0; }
INT_PTR TrackBarMinimum(HWND control) { return SendMessageA(control, TBM_GETRANGEMIN, 0, 0); }
INT_PTR TrackBarMaximum(HWND control) { return SendMessageA(control, TBM_GETRANGEMAX, 0, 0); }

// A vertical trackbar has its native minimum at the top; values are to grow
// upwards, so the value is minimum + maximum - native position both ways.
INT_PTR GetTrackBarValue(HWND control) {
  const INT_PTR position = SendMessageA(control, TBM_GETPOS, 0, 0);
  if (!IsVerticalTrackBar(control)) return position;
  // With a range of 0 to 100, a native position of 30 from the top reads as 70.
  return TrackBarMinimum(control) + TrackBarMaximum(control) - position;
}

void SetTrackBarValue(HWND control, INT_PTR value) {
  const INT_PTR minimum = TrackBarMinimum(control);
  const INT_PTR maximum = TrackBarMaximum(control);
  // The control clamps anyway; clamping first keeps the mapping from overflowing.
  value = std::clamp(value, minimum, std::max(minimum, maximum));
  const INT_PTR position = IsVerticalTrackBar(control) ? minimum + maximum - value : value;
  SendMessageA(control, TBM_SETPOS, TRUE, position);
}

// No table names a destroy or set_text handler, so DestroyControl uses DestroyWindow and
// SetControlText uses SetWindowTextA. A missing state handler makes the matching call do nothing,
// or return 0 when reading.
const ControlKindOps kTextLabelOps{};
const ControlKindOps kPushButtonOps{nullptr, GetButtonCheck, SetButtonCheck, nullptr};
const ControlKindOps kProgressBarOps{nullptr, GetProgressPosition, SetProgressPosition, nullptr};
const ControlKindOps kImageViewOps{nullptr, nullptr, ShowImage, nullptr};
const ControlKindOps kTrackBarOps{nullptr, GetTrackBarValue, SetTrackBarValue, nullptr};

// --- Construction ------------------------------------------------------------

struct ControlRecipe {
  const char* class_name;
  const char* text;  // nullptr: no window text
  DWORD style;
  DWORD ex_style;
  // The slot keeps this pointer for the control's whole life, so it must refer to a table with
  // static lifetime. The text pointer, by contrast, is used only during creation.
  const ControlKindOps* ops;
  WNDPROC procedure;
};

void DestroyControl(int number) {
  ControlSlot* slot = LiveSlot(number);
  if (slot == nullptr) return;
  // Copied out first, because destroying the window sends WM_NCDESTROY, whose handler empties this
  // very slot.
  HWND control = slot->window;
  if (slot->ops != nullptr && slot->ops->destroy != nullptr) {
    slot->ops->destroy(control);
  } else {
    DestroyWindow(control);
  }
  g_controls[static_cast<std::size_t>(number)] = ControlSlot{};
}

HWND CreateControl(int number, int x, int y, int width, int height, const ControlRecipe& recipe) {
  if (!EnsureControlSlot(number)) return nullptr;
  // A reused number replaces its control. The old one goes before the new one is created, so a
  // failed creation leaves the number empty.
  DestroyControl(number);

  // For a child window the menu argument is the control id. Storing the number there lets
  // ControlSlotOf get from a window handle back to its slot.
  HWND control = CreateWindowExA(recipe.ex_style, recipe.class_name, recipe.text, recipe.style, x, y, width, height,
                                 g_control_parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(number)),
                                 LayerInstance(), nullptr);
  if (control == nullptr) return nullptr;

  ControlSlot& slot = g_controls[static_cast<std::size_t>(number)];
  slot = ControlSlot{};
  slot.window = control;
  slot.ops = recipe.ops;
  // The class procedure is kept for forwarding. The recipe's procedure is installed only now, so
  // it sees none of the messages sent during creation.
  slot.previous_proc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(recipe.procedure)));
  return control;
}

// Accepts null, so the constructors can pass on a failed creation unchecked.
void UseControlFont(HWND control) {
  if (control != nullptr) SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(g_control_font), TRUE);
}

}  // namespace

// --- Shared with the other files of the layer ----------------------------------

void InitControlLayer() {
  // Resets the table without destroying any window, so it belongs before the first control is
  // created.
  g_controls.assign(kInitialControlSlots, ControlSlot{});
  g_control_parent = nullptr;
  g_control_font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  InitCommonControls();
}

ControlSlot* ControlSlotOf(HWND control) {
  if (control == nullptr) return nullptr;
  const LONG_PTR number = GetWindowLongPtrA(control, GWLP_ID);
  if (number < 0 || static_cast<std::size_t>(number) >= g_controls.size()) return nullptr;
  ControlSlot& slot = g_controls[static_cast<std::size_t>(number)];
  // The id alone is not enough: a window outside the table may carry the same number, and a slot
  // may already hold a newer control. Comparing handles rules out both.
  return slot.window == control ? &slot : nullptr;
}

LRESULT CallPreviousProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  const ControlSlot* slot = ControlSlotOf(control);
  // A control whose slot is gone still needs its class behaviour to finish.
  WNDPROC previous = slot != nullptr && slot->previous_proc != nullptr
                         ? slot->previous_proc
                         : reinterpret_cast<WNDPROC>(GetClassLongPtrA(control, GCLP_WNDPROC));
  // A procedure obtained from SetWindowLongPtr may be a special handle instead of a plain address,
  // so it has to be called through CallWindowProc.
  return CallWindowProcA(previous, control, message, wParam, lParam);
}

void ReleaseControlSlot(HWND control) {
  if (ControlSlot* slot = ControlSlotOf(control)) *slot = ControlSlot{};
}

// --- Public operations ---------------------------------------------------------

HWND SetControlParent(HWND parent) {
  // Affects only controls created from now on; existing ones keep their parent.
  g_control_parent = parent;
  return parent;
}

HWND CreateProgressBar(int number, int x, int y, int width, int height, int minimum, int maximum) {
  HWND control = CreateControl(number, x, y, width, height,
                               {PROGRESS_CLASSA, nullptr, WS_CHILD | WS_VISIBLE, 0, &kProgressBarOps, CommonControlProc});
  if (control != nullptr) SendMessageA(control, PBM_SETRANGE, 0, MAKELPARAM(minimum, maximum));
  return control;
}

HWND CreateTextLabel(int number, int x, int y, int width, int height, const std::string& text,
                     DWORD style_flags) {
  HWND control = CreateControl(
      number, x, y, width, height,
      {"STATIC", text.c_str(), WS_CHILD | WS_VISIBLE | WS_GROUP | style_flags, 0, &kTextLabelOps, CommonControlProc});
  UseControlFont(control);
  return control;
}

HWND CreatePushButton(int number, int x, int y, int width, int height, const std::string& text) {
  // WS_TABSTOP is what makes MoveFocus include the button when Tab moves the focus.
  HWND control = CreateControl(number, x, y, width, height,
                               {"BUTTON", text.c_str(), WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_PUSHBUTTON,
                                0, &kPushButtonOps, CommonControlProc});
  UseControlFont(control);
  return control;
}

HWND CreateImageView(int number, int x, int y, int width, int height, HANDLE image, DWORD ex_style_flags) {
  // SS_NOTIFY is needed for clicks: without it a static control lets mouse input fall through to
  // the window beneath. A non-null image replaces the width and height given here with its own
  // size.
  HWND control = CreateControl(number, x, y, width, height,
                               {"STATIC", nullptr, WS_CHILD | WS_VISIBLE | SS_NOTIFY, ex_style_flags, &kImageViewOps,
                                ImageViewProc});
  // Goes through ImageViewProc, which sizes the view and paints the picture.
  if (control != nullptr) ShowImage(control, reinterpret_cast<INT_PTR>(image));
  return control;
}

HWND CreateTrackBar(int number, int x, int y, int width, int height, int minimum, int maximum,
                    DWORD style_flags) {
  HWND control = CreateControl(number, x, y, width, height,
                               {TRACKBAR_CLASSA, nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style_flags, 0,
                                &kTrackBarOps, CommonControlProc});
  if (control == nullptr) return nullptr;
  // TBM_SETRANGE packs both ends into 16-bit halves of one parameter, and values from 0 to 10000
  // fit. A minimum of -5 becomes 0.
  minimum = std::clamp(minimum, 0, kTrackBarLimit);
  maximum = std::clamp(maximum, 0, kTrackBarLimit);
  SendMessageA(control, TBM_SETRANGE, TRUE, MAKELPARAM(minimum, maximum));
  // Zero is clamped to the minimum, so a range of 10 to 50 starts at 10. On a vertical trackbar
  // this moves the thumb to the bottom; the native start at the top would read as the maximum.
  SetTrackBarValue(control, 0);
  return control;
}

void SetControlState(int number, INT_PTR value) {
  ControlSlot* slot = LiveSlot(number);
  if (slot != nullptr && slot->ops != nullptr && slot->ops->set_state != nullptr) {
    slot->ops->set_state(slot->window, value);
  }
}

INT_PTR GetControlState(int number) {
  const ControlSlot* slot = LiveSlot(number);
  // An empty number and a kind without a readable state, such as an image view, both give 0, so 0
  // does not prove that the control exists.
  if (slot == nullptr || slot->ops == nullptr || slot->ops->get_state == nullptr) return 0;
  return slot->ops->get_state(slot->window);
}

void SetControlText(int number, const std::string& text) {
  const ControlSlot* slot = LiveSlot(number);
  if (slot == nullptr) return;
  if (slot->ops != nullptr && slot->ops->set_text != nullptr) {
    slot->ops->set_text(slot->window, text.c_str());
  } else {
    SetWindowTextA(slot->window, text.c_str());
  }
}
