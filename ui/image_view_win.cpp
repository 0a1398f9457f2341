// The image view: a notifying static control that draws a bitmap or icon it
// does not own, sizes itself to it and reports mouse clicks.
#include <utility>

#include "ui/control_ids.h"
#include "ui/window_layer_internal.h"

namespace {

enum ClickType : int { kRightClick = 1, kLeftDoubleClick = 2, kRightDoubleClick = 3 };

// GetIconInfo hands out two bitmaps the caller must delete.
class IconBitmaps {
 public:
  explicit IconBitmaps(HICON icon) { valid_ = GetIconInfo(icon, &info_) != FALSE; }
  ~IconBitmaps() {
    if (info_.hbmColor != nullptr) DeleteObject(info_.hbmColor);
    if (info_.hbmMask != nullptr) DeleteObject(info_.hbmMask);
  }
  IconBitmaps(const IconBitmaps&) = delete;
  IconBitmaps& operator=(const IconBitmaps&) = delete;
  bool valid() const { return valid_; }
  const ICONINFO& info() const { return info_; }

 private:
  ICONINFO info_{};
  bool valid_ = false;
};

class PaintScope {
 public:
  explicit PaintScope(HWND window) : window_(window), dc_(BeginPaint(window, &paint_)) {}
  ~PaintScope() { EndPaint(window_, &paint_); }
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;
  HDC dc() const { return dc_; }

 private:
  HWND window_;
  PAINTSTRUCT paint_{};
  HDC dc_;
};

bool IsBitmap(HANDLE image) { return GetObjectType(image) == OBJ_BITMAP; }

SIZE BitmapSize(HBITMAP bitmap) {
  BITMAP info{};
  if (GetObjectA(bitmap, sizeof info, &info) == 0) return SIZE{0, 0};
  return SIZE{info.bmWidth, info.bmHeight};
}

SIZE ImageSize(HANDLE image) {
  if (IsBitmap(image)) return BitmapSize(static_cast<HBITMAP>(image));
  const IconBitmaps icon(static_cast<HICON>(image));
  if (!icon.valid()) return SIZE{0, 0};
  if (icon.info().hbmColor != nullptr) return BitmapSize(icon.info().hbmColor);
  // A monochrome icon keeps its AND and XOR masks one above the other.
  SIZE size = BitmapSize(icon.info().hbmMask);
  size.cy /= 2;
  return size;
}

void DrawImage(HDC dc, HANDLE image) {
  if (image == nullptr) return;
  // Width and height 0: DrawState takes the image's natural size.
  DrawStateA(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(image), 0, 0, 0, 0, 0,
             IsBitmap(image) ? DST_BITMAP : DST_ICON);
}

LRESULT ShowImage(HWND view, ControlSlot& slot, HANDLE image) {
  slot.shown_image = image;
  if (image == nullptr) return 0;
  SIZE size = ImageSize(image);
  if ((GetWindowLongPtrA(view, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) != 0) {
    size.cx += 4;  // the sunken edge takes two pixels on each side
    size.cy += 4;
  }
  SetWindowPos(view, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
  // The caller may have drawn new pixels into the same bitmap: paint them now.
  InvalidateRect(view, nullptr, FALSE);
  UpdateWindow(view);
  return reinterpret_cast<LRESULT>(image);
}

void NotifyClick(HWND view, int type) {
  const auto number = static_cast<WPARAM>(GetWindowLongPtrA(view, GWLP_ID));
  SendMessageA(GetAncestor(view, GA_ROOT), MSG_CONTROL_NOTIFY, number, type);
}

}  // namespace

LRESULT CALLBACK ImageViewProc(HWND view, UINT message, WPARAM wParam, LPARAM lParam) {
  ControlSlot* slot = ControlSlotOf(view);
  if (slot == nullptr) return CallPreviousProc(view, message, wParam, lParam);

  switch (message) {
    case STM_SETIMAGE:
      return ShowImage(view, *slot, reinterpret_cast<HANDLE>(lParam));
    case STM_GETIMAGE:
      return reinterpret_cast<LRESULT>(slot->shown_image);
    case WM_PAINT: {
      const PaintScope paint(view);
      DrawImage(paint.dc(), slot->shown_image);
      return 0;
    }
    case WM_PRINT:
      DrawImage(reinterpret_cast<HDC>(wParam), slot->shown_image);
      return 0;
    case WM_ENABLE:
      RedrawWindow(view, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      return 0;
    case WM_LBUTTONDBLCLK:
      NotifyClick(view, kLeftDoubleClick);
      return 0;
    case WM_RBUTTONDOWN:
      slot->swallow_right_button_up = false;
      return CallPreviousProc(view, message, wParam, lParam);
    case WM_RBUTTONUP:
      // The release that ends a right double click was reported with it.
      if (std::exchange(slot->swallow_right_button_up, false)) return 0;
      NotifyClick(view, kRightClick);
      return 0;
    case WM_RBUTTONDBLCLK:
      slot->swallow_right_button_up = true;
      NotifyClick(view, kRightDoubleClick);
      return 0;
    case WM_NCDESTROY: {
      const LRESULT result = CallPreviousProc(view, message, wParam, lParam);
      ReleaseControlSlot(view);
      return result;
    }
    default:
      return CallPreviousProc(view, message, wParam, lParam);
  }
}
