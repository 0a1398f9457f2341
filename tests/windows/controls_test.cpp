// Controls of the window layer: values, texts, the image view's size and
// repainting, and the control table.
#include <windows.h>

#include <commctrl.h>

#include <memory>
#include <string>

#include "window_test_support.h"

namespace {

// Lets a unique_ptr own a GDI handle; DeleteObject fails on an object still selected into a DC, so
// it has to be deselected first.
struct GdiObjectDeleter {
  void operator()(void* object) const { DeleteObject(static_cast<HGDIOBJ>(object)); }
};
using UniqueBitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, GdiObjectDeleter>;

// A display-compatible bitmap filled with one color.
UniqueBitmap MakeBitmap(int width, int height, COLORREF color) {
  HDC screen = GetDC(nullptr);
  // Made from the screen DC because a new memory DC holds a monochrome bitmap, and one compatible
  // with it would be monochrome too.
  UniqueBitmap bitmap(CreateCompatibleBitmap(screen, width, height));
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, bitmap.get());
  HBRUSH brush = CreateSolidBrush(color);
  RECT all{0, 0, width, height};
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  // A bitmap can be selected into only one DC at a time, so it is released here before the caller
  // hands it to a control.
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return bitmap;
}

// Repaints an existing bitmap in place: the handle stays the same and only the pixels change.
void FillBitmap(HBITMAP bitmap, int width, int height, COLORREF color) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  HBRUSH brush = CreateSolidBrush(color);
  RECT all{0, 0, width, height};
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  SelectObject(dc, old);
  DeleteDC(dc);
}

// The outer size, borders included. The rectangle is in screen coordinates, so the size has to be
// taken as a difference.
SIZE WindowSize(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

// A client rectangle starts at 0,0, so its right and bottom are already the width and height.
SIZE ClientSize(HWND window) {
  RECT r{};
  GetClientRect(window, &r);
  return SIZE{r.right, r.bottom};
}

// What the control shows on screen at a client point.
COLORREF ScreenPixel(HWND control, int x, int y) {
  // Reads what has been painted, not what the control would paint next, so a missing repaint shows
  // up as the old color. A point outside the visible area gives CLR_INVALID.
  HDC dc = GetDC(control);
  const COLORREF pixel = GetPixel(dc, x, y);
  ReleaseDC(control, dc);
  return pixel;
}

using ControlsTest = LayerWindowTest;

// One value set through SetControlState, with the position the native control should then hold and
// the value GetControlState should read back.
struct TrackBarCase {
  const char* name;
  int minimum;
  int maximum;
  DWORD style;
  int value;
  int expectedNative;
  int expectedValue;
};

class TrackBarMappingTest : public LayerWindowTest, public ::testing::WithParamInterface<TrackBarCase> {};

// A native vertical trackbar has its minimum at the top. The layer mirrors it, so the native
// position is minimum + maximum - value, and reading mirrors it back.
TEST_P(TrackBarMappingTest, ValueGrowsUpwardsOnAVerticalTrackBar) {
  const TrackBarCase& c = GetParam();
  HWND bar = CreateTrackBar(3, 297, 21, 30, 294, c.minimum, c.maximum, c.style);
  ASSERT_NE(bar, nullptr);
  SetControlState(3, c.value);
  EXPECT_EQ(SendMessageA(bar, TBM_GETPOS, 0, 0), c.expectedNative) << c.name;
  EXPECT_EQ(GetControlState(3), c.expectedValue) << c.name;
}

// For start_value, 0 + 733 - 366 = 367; for offset_range, 100 + 200 - 120 = 180, which shows that
// the minimum counts too. Values outside the range are clamped before mirroring: 5000 becomes 733
// and lands at native 0. Without TBS_VERT nothing is mirrored.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrackBarMappingTest,
    ::testing::Values(TrackBarCase{"start_value", 0, 733, TBS_VERT, 366, 367, 366},
                      TrackBarCase{"bottom", 0, 733, TBS_VERT, 0, 733, 0},
                      TrackBarCase{"top", 0, 733, TBS_VERT, 733, 0, 733},
                      TrackBarCase{"above_range", 0, 733, TBS_VERT, 5000, 0, 733},
                      TrackBarCase{"below_range", 0, 733, TBS_VERT, -5, 733, 0},
                      TrackBarCase{"offset_range", 100, 200, TBS_VERT, 120, 180, 120},
                      TrackBarCase{"horizontal_is_native", 0, 733, 0, 366, 366, 366}),
    [](const ::testing::TestParamInfo<TrackBarCase>& info) { return std::string(info.param.name); });

TEST_F(ControlsTest, TrackBarRangeIsClampedToZeroThroughTenThousand) {
  HWND bar = CreateTrackBar(3, 0, 0, 30, 200, -50, 20000, TBS_VERT);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(SendMessageA(bar, TBM_GETRANGEMIN, 0, 0), 0);
  EXPECT_EQ(SendMessageA(bar, TBM_GETRANGEMAX, 0, 0), 10000);
  EXPECT_EQ(GetControlState(3), 0) << "a new trackbar starts at value 0, at the bottom";
  // Value 0 mirrored in the clamped range: 0 + 10000 - 0.
  EXPECT_EQ(SendMessageA(bar, TBM_GETPOS, 0, 0), 10000);
}

// The constructor sizes are what CreateImageView is given; window is the outer size expected
// afterwards.
struct ImageViewCase {
  const char* name;
  DWORD exStyle;
  int constructorWidth;
  int constructorHeight;
  SIZE window;
};

class ImageViewSizeTest : public LayerWindowTest, public ::testing::WithParamInterface<ImageViewCase> {};

TEST_P(ImageViewSizeTest, TakesTheSizeOfItsBitmap) {
  const ImageViewCase& c = GetParam();
  const UniqueBitmap bitmap = MakeBitmap(285, 273, RGB(255, 255, 255));
  HWND view = CreateImageView(2, 3, 30, c.constructorWidth, c.constructorHeight, bitmap.get(), c.exStyle);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(WindowSize(view).cx, c.window.cx) << c.name;
  EXPECT_EQ(WindowSize(view).cy, c.window.cy) << c.name;
  EXPECT_EQ(ClientSize(view).cx, 285) << c.name;
  EXPECT_EQ(ClientSize(view).cy, 273) << c.name;
  RECT r{};
  GetWindowRect(view, &r);
  // The view was placed in its parent's client coordinates, so the screen rectangle is converted
  // to those, as two points, before comparing.
  MapWindowPoints(HWND_DESKTOP, window_, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, 3) << c.name << ": the view keeps its position";
  EXPECT_EQ(r.top, 30) << c.name;
  // The control holds the caller's own bitmap handle, not a copy.
  EXPECT_EQ(SendMessageA(view, STM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(bitmap.get()));
}

// The sunken edge adds 2 pixels on each side, so 285 x 273 becomes 289 x 277. The last case asks
// for 10 x 500 and must give the same size as the first.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageViewSizeTest,
    ::testing::Values(ImageViewCase{"sunken_border", WS_EX_CLIENTEDGE, 285, 273, SIZE{289, 277}},
                      ImageViewCase{"no_border", 0, 285, 273, SIZE{285, 273}},
                      ImageViewCase{"constructor_size_ignored", WS_EX_CLIENTEDGE, 10, 500, SIZE{289, 277}}),
    [](const ::testing::TestParamInfo<ImageViewCase>& info) { return std::string(info.param.name); });

TEST_F(ControlsTest, ImageViewTakesTheSizeOfAnIcon) {
  // A system icon is shared, so it isn't destroyed here.
  HICON icon = LoadIconA(nullptr, IDI_APPLICATION);
  ASSERT_NE(icon, nullptr);
  ICONINFO info{};
  // GetIconInfo creates new bitmaps that the caller owns, hence the two DeleteObject calls once
  // the size has been read.
  ASSERT_TRUE(GetIconInfo(icon, &info));
  BITMAP color{};
  // An icon without a color bitmap keeps both of its masks in hbmMask, one above the other, which
  // doubles the height but not the width; only the width is compared below.
  GetObjectA(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof color, &color);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);

  // Asks for 1 x 1, so a matching width can only come from the icon; the outer width adds 4 for
  // the sunken edge.
  HWND view = CreateImageView(2, 3, 30, 1, 1, icon, WS_EX_CLIENTEDGE);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(ClientSize(view).cx, color.bmWidth);
  EXPECT_EQ(WindowSize(view).cx, color.bmWidth + 4);
}

TEST_F(ControlsTest, ImageViewShowsNewPixelsOfTheSameBitmapBeforeTheCallReturns) {
  const UniqueBitmap bitmap = MakeBitmap(40, 30, RGB(255, 255, 255));
  HWND view = CreateImageView(2, 3, 30, 40, 30, bitmap.get(), WS_EX_CLIENTEDGE);
  ASSERT_NE(view, nullptr);
  // Shows that the white picture has reached the screen, so the black read later is a real change.
  EXPECT_EQ(ScreenPixel(view, 20, 15), RGB(255, 255, 255));

  FillBitmap(bitmap.get(), 40, 30, RGB(0, 0, 0));
  // The handle is the one the view already has, so the call must repaint even though the image
  // looks unchanged by its handle.
  SetControlState(2, reinterpret_cast<INT_PTR>(bitmap.get()));
  // No messages are pumped in between: the repaint happened inside the call.
  EXPECT_EQ(ScreenPixel(view, 20, 15), RGB(0, 0, 0));
  // The last pixel of the 40 x 30 client area, to show that the repaint reaches the far corner.
  EXPECT_EQ(ScreenPixel(view, 39, 29), RGB(0, 0, 0));
  EXPECT_EQ(GetControlState(2), 0) << "an image view's state reads 0";
}

// Control number 0 is an ordinary number here, not a mark for "no control".
TEST_F(ControlsTest, ProgressBarKeepsItsPositionWithinTheRange) {
  HWND bar = CreateProgressBar(0, 3, 393, 279, 24, 0, 100);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(GetControlState(0), 0);
  SetControlState(0, 42);
  EXPECT_EQ(GetControlState(0), 42);
  SetControlState(0, 104);
  EXPECT_EQ(GetControlState(0), 100) << "a value above the range shows as the end";
}

TEST_F(ControlsTest, TextsGoToTheControlAndLabelsUseTheDefaultFont) {
  HWND label = CreateTextLabel(7, 3, 312, 279, 13, "0%", SS_CENTER);
  HWND button = CreatePushButton(1, 291, 393, 84, 24, "Create ASCII");
  ASSERT_NE(label, nullptr);
  ASSERT_NE(button, nullptr);
  char text[64] = {};
  GetWindowTextA(label, text, sizeof text);
  EXPECT_STREQ(text, "0%");
  EXPECT_TRUE(GetWindowLongPtrA(label, GWL_STYLE) & SS_CENTER);
  SetControlText(7, "52 of 755 loops 6 %");
  GetWindowTextA(label, text, sizeof text);
  EXPECT_STREQ(text, "52 of 755 loops 6 %");
  // A stock object has one handle, so comparing handles is enough to tell which font the button
  // was given.
  EXPECT_EQ(reinterpret_cast<HGDIOBJ>(SendMessageA(button, WM_GETFONT, 0, 0)), GetStockObject(DEFAULT_GUI_FONT));
  // The control number doubles as the window's child ID.
  EXPECT_EQ(GetWindowLongPtrA(button, GWLP_ID), 1);
}

TEST_F(ControlsTest, ANumberUsedAgainReplacesTheOldControl) {
  HWND first = CreatePushButton(9, 0, 0, 50, 20, "old");
  HWND second = CreateTextLabel(9, 0, 0, 50, 20, "new");
  ASSERT_NE(second, nullptr);
  // The old window is destroyed, not merely dropped from the table; otherwise it would stay on the
  // parent with nothing referring to it.
  EXPECT_FALSE(IsWindow(first));
  SetControlText(9, "renamed");
  char text[32] = {};
  GetWindowTextA(second, text, sizeof text);
  EXPECT_STREQ(text, "renamed");
}

// Number 75 has to behave like the small ones, including the mirrored round trip: value 30 is
// native 70 and reads back as 30.
TEST_F(ControlsTest, NumbersBeyondTheInitialTableWork) {
  HWND bar = CreateTrackBar(75, 0, 0, 30, 200, 0, 100, TBS_VERT);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(GetWindowLongPtrA(bar, GWLP_ID), 75);
  SetControlState(75, 30);
  EXPECT_EQ(GetControlState(75), 30);
}

// Covers a negative number, which is refused, and two numbers that were never given a control, one
// small and one very large. Reads give 0; writes have no effect.
TEST_F(ControlsTest, NumbersWithoutALiveControlDoNothing) {
  EXPECT_EQ(CreatePushButton(-1, 0, 0, 10, 10, "negative"), nullptr);
  SetControlState(-1, 5);
  SetControlText(-1, "x");
  EXPECT_EQ(GetControlState(-1), 0);
  EXPECT_EQ(GetControlState(29), 0);
  EXPECT_EQ(GetControlState(100000), 0);

  // Controls go with their window; their numbers are free afterwards.
  CreateProgressBar(0, 0, 0, 100, 10, 0, 100);
  SetControlState(0, 40);
  // Destroying the parent destroys its children as well, so number 0 now refers to a window that
  // is gone.
  CloseAllWindows();
  EXPECT_EQ(GetControlState(0), 0);
  // These last two calls have no result to compare; the test passes if they return normally.
  SetControlState(0, 50);  // a stale handle must not be used
  SetControlText(0, "gone");
}

TEST_F(ControlsTest, ControlsWithoutAParentAreNotCreated) {
  // Controls are created in the current parent, so with none set creation returns null and the
  // number stays unused.
  SetControlParent(nullptr);
  EXPECT_EQ(CreatePushButton(1, 0, 0, 10, 10, "orphan"), nullptr);
  EXPECT_EQ(GetControlState(1), 0);
}

}  // namespace
