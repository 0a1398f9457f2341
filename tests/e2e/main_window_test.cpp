// The main window as a user finds it right after start: geometry, controls,
// the placeholder, Tab order, the guard messages, the trackbar, and closing.
#include <windows.h>

#include <commctrl.h>

#include <array>
#include <vector>

#include "app_test.h"
#include "test_pictures.h"

namespace e2e {
namespace {

// These texts are compared character for character with what the application shows, so their
// spelling must stay as it is.
constexpr char kHint[] = "Here you can chance the black and white intesity";
constexpr char kNoImage[] = "You have to load an image first.";
constexpr char kNoAscii[] = "You have to create ASCII first.";

// One expected control. The rows write right and bottom as origin plus size, so {3, 393, 3 + 279,
// 393 + 24} reads as 279 x 24 at (3, 393).
struct ControlLayout {
  int id;
  const char* className;
  RECT rect;  // in the client area: left, top, right, bottom
  const char* text;
};

// The image view sizes itself to its 285 x 273 picture plus the sunken edge.
const std::array<ControlLayout, 12> kLayout{{
    {kProgress, "msctls_progress32", {3, 393, 3 + 279, 393 + 24}, ""},
    {kStatus, "Static", {3, 312, 3 + 279, 312 + 13}, "0%"},
    {kCreateAscii, "Button", {291, 393, 291 + 84, 393 + 24}, "Create ASCII"},
    {kPreview, "Static", {3, 30, 3 + 289, 30 + 277}, ""},
    {kThreshold, "msctls_trackbar32", {297, 21, 297 + 30, 21 + 294}, ""},
    {kLabelDark, "Static", {327, 27, 327 + 51, 27 + 27}, "dark"},
    {kLabelLight, "Static", {327, 294, 327 + 54, 294 + 21}, "light"},
    {kLabelHint, "Static", {3, 3, 3 + 372, 3 + 18}, kHint},
    {kLoadImage, "Button", {6, 360, 6 + 87, 360 + 27}, "Load image"},
    {kSaveAscii, "Button", {99, 360, 99 + 87, 360 + 27}, "Save ASCII"},
    {kShowAscii, "Button", {192, 360, 192 + 87, 360 + 27}, "Show ASCII"},
    {kBwPreview, "Button", {6, 330, 6 + 273, 330 + 27}, "black-white-image preview"},
}};

// RECT has no equality operator, so rectangles are compared as text, which also makes a failure
// readable: {3, 393, 282, 417} becomes "(3, 393) 279 x 24".
std::string Format(const RECT& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ") " + std::to_string(r.right - r.left) +
         " x " + std::to_string(r.bottom - r.top);
}

// The placeholder as the application promises to draw it: white, with the
// text in the default font of a new device context, its left edge at
// 142 - width / 2 and its top at 120.
Pixels ExpectedPlaceholder() {
  constexpr char kText[] = "Please load an image...";
  // The terminator is not drawn or measured: 24 bytes, 23 characters.
  constexpr int kLength = sizeof kText - 1;
  // No font is ever selected into this context, so the text is measured and drawn with the same
  // default font.
  HDC dc = CreateCompatibleDC(nullptr);
  SIZE size{};
  GetTextExtentPoint32A(dc, kText, kLength, &size);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = kPreviewWidth;
  // A negative height stores the rows from the top down. With 32 bits per pixel there is no row
  // padding either, so index i in the bitmap is index i in Pixels.
  info.bmiHeader.biHeight = -kPreviewHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ previous = SelectObject(dc, bitmap);
  RECT all{0, 0, kPreviewWidth, kPreviewHeight};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // Integer division decides the left edge: a text 151 pixels wide would start at 142 - 75 = 67.
  TextOutA(dc, 142 - size.cx / 2, 120, kText, kLength);
  // GDI may still hold drawing calls in a batch; they must be carried out before the bitmap's
  // memory is read directly.
  GdiFlush();
  Pixels expected(kPreviewWidth, kPreviewHeight);
  // The mask drops the unused top byte, which would otherwise make equal colours compare as
  // different.
  for (size_t i = 0; i < expected.data.size(); ++i) expected.data[i] = static_cast<std::uint32_t*>(bits)[i] & 0xFFFFFF;
  // A bitmap cannot be deleted while it is selected into a context, so the previous one goes back
  // first.
  SelectObject(dc, previous);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return expected;
}

// Starts the application afresh, without parameters, for each test. Tests that type must call
// ActivateMainWindow first, since keystrokes go to whichever window has the focus.
class MainWindowTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be checked
    // before starting the application.
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(StartApp());
  }

  // Presses Tab (or Shift+Tab) and returns the control that has the focus then.
  int TabTo(bool backwards) {
    // The key press is handled asynchronously, so the old focus is remembered and the wait ends
    // once it changes. If it does not change within two seconds, the unchanged control is returned
    // and the caller's comparison reports it.
    const int before = FocusedControl();
    PressChord(backwards ? std::vector<WORD>{VK_SHIFT, VK_TAB} : std::vector<WORD>{VK_TAB});
    WaitUntil([&] { return FocusedControl() != before; }, 2000);
    return FocusedControl();
  }
};

TEST_F(MainWindowTest, WindowGeometryAndStyle) {
  const RECT outer = WindowRectOf(MainWindow());
  EXPECT_EQ(outer.left, 542);
  EXPECT_EQ(outer.top, 196);
  RECT client{};
  GetClientRect(MainWindow(), &client);
  // A client rectangle starts at (0, 0), so right and bottom are its width and height.
  EXPECT_EQ(client.right, 382);
  EXPECT_EQ(client.bottom, 423);
  const LONG_PTR style = StyleOf(MainWindow());
  EXPECT_EQ(style & WS_THICKFRAME, 0) << "no sizing border";
  EXPECT_EQ(style & WS_MAXIMIZEBOX, 0) << "no maximise box";
  // Compared with the whole mask, not with 0: WS_CAPTION alone is two bits, and a non-zero result
  // would pass with just one of the styles present.
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE),
            WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE);
  SaveScreenshot("start");
}

TEST_F(MainWindowTest, EachControlAtItsPlaceWithItsText) {
  for (const ControlLayout& layout : kLayout) {
    SCOPED_TRACE("control " + std::to_string(layout.id));
    HWND control = ControlWindow(layout.id);
    // Stops the test here, because the checks below need a valid handle.
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(ClassName(control), layout.className);
    EXPECT_EQ(Format(RectInParent(control)), Format(layout.rect));
    EXPECT_EQ(WindowText(control), layout.text);
  }
  RECT previewClient{};
  GetClientRect(ControlWindow(kPreview), &previewClient);
  // The client area leaves out the sunken edge: 289 x 277 outside, less 2 pixels on each side, is
  // 285 x 273.
  EXPECT_EQ(previewClient.right, kPreviewWidth);
  EXPECT_EQ(previewClient.bottom, kPreviewHeight);
  EXPECT_NE(ExStyleOf(ControlWindow(kPreview)) & WS_EX_CLIENTEDGE, 0);
  // The type of a static control is a number in the low bits, not a set of flags, so it is masked
  // out and compared as a whole.
  EXPECT_EQ(StyleOf(ControlWindow(kStatus)) & SS_TYPEMASK, SS_CENTER);
  EXPECT_NE(StyleOf(ControlWindow(kThreshold)) & TBS_VERT, 0);
}

TEST_F(MainWindowTest, InitialValues) {
  EXPECT_EQ(ControlText(kStatus), "0%");
  EXPECT_EQ(ProgressPosition(), 0);
  HWND bar = ControlWindow(kThreshold);
  EXPECT_EQ(SendValue(bar, TBM_GETRANGEMIN), 0);
  EXPECT_EQ(SendValue(bar, TBM_GETRANGEMAX), 733);
  EXPECT_EQ(TrackbarValue(), kStartThreshold);
  // Position and value mirror each other within the range: 733 - 366 = 367.
  EXPECT_EQ(TrackbarPosition(), 367) << "a vertical trackbar counts from the top";
}

TEST_F(MainWindowTest, PlaceholderIsWhiteWithTheTextCentred) {
  const Pixels shot = PreviewShot();
  const Pixels expected = ExpectedPlaceholder();
  ASSERT_EQ(shot.width, kPreviewWidth);
  ASSERT_EQ(shot.height, kPreviewHeight);
  const Difference difference = Compare(expected, shot);
  EXPECT_EQ(difference.count, 0u) << Describe(difference);
  // Some ink, and its top row at y = 120.
  int topInk = -1;
  // The inner break leaves only one row's loop; the topInk < 0 condition ends the outer one at the
  // first row with ink.
  for (int y = 0; y < shot.height && topInk < 0; ++y)
    for (int x = 0; x < shot.width; ++x)
      if (shot.at(x, y) != 0xFFFFFF) {
        topInk = y;
        break;
      }
  // With no ink at all topInk stays -1 and fails here. The upper limit allows for blank rows above
  // the glyphs within the text's cell.
  EXPECT_GE(topInk, 120) << "the text starts at y = 120";
  EXPECT_LT(topInk, 130);
}

TEST_F(MainWindowTest, TabVisitsTheButtonsAndTheTrackbarAndWraps) {
  ASSERT_NO_FATAL_FAILURE(ActivateMainWindow());
  std::vector<int> forward;
  // Six controls take part, so the seventh press shows the wrap back to the first.
  for (int i = 0; i < 7; ++i) forward.push_back(TabTo(false));
  EXPECT_EQ(forward, (std::vector<int>{1, 3, 8, 9, 10, 11, 1}));
  std::vector<int> backward;
  for (int i = 0; i < 7; ++i) backward.push_back(TabTo(true));
  // The walk starts at control 1, where the forward pass ended, so the first step back already
  // wraps to 11.
  EXPECT_EQ(backward, (std::vector<int>{11, 10, 9, 8, 3, 1, 11}));
}

TEST_F(MainWindowTest, GuardMessagesBeforeAPictureAndBeforeAConversion) {
  struct Guard {
    int button;
    const char* text;
  };
  // Saving and showing ask for a conversion, not for a picture, although neither exists yet at
  // this point.
  const std::array<Guard, 4> guards{{
      {kCreateAscii, kNoImage},
      {kBwPreview, kNoImage},
      {kSaveAscii, kNoAscii},
      {kShowAscii, kNoAscii},
  }};
  for (const Guard& guard : guards) {
    SCOPED_TRACE("button " + std::to_string(guard.button));
    Press(guard.button);
    ExpectErrorBox(guard.text);
    // A second box after the first would be caught here, before the next button is pressed.
    ExpectNoDialog();
  }
  EXPECT_FALSE(FileExists(WorkPath("Ascii-Cout.txt"))) << "nothing is written without a conversion";
  EXPECT_TRUE(NotepadWindowsOn("Ascii-Cout.txt").empty());
  EXPECT_EQ(ControlText(kStatus), "0%");
  EXPECT_TRUE(app().Running());
}

TEST_F(MainWindowTest, MovingTheTrackbarChangesNothingElse) {
  ASSERT_NO_FATAL_FAILURE(ActivateMainWindow());
  // The first Tab lands on control 1 and the second on the trackbar. Moving the focus before the
  // first shot keeps focus marks on other controls from counting as changes.
  TabTo(false);
  ASSERT_EQ(TabTo(false), kThreshold);
  // Client point (354, 170) lies between the "dark" and "light" labels, right of the trackbar,
  // where kLayout has no control. Both shots are taken with the pointer there, so hover effects
  // cannot differ.
  MoveMouseTo(ClientToScreenPoint(MainWindow(), 354, 170));
  const Pixels before = WindowShot();

  // One step from the start value: 366 becomes 367.
  PressKey(VK_UP);
  EXPECT_TRUE(WaitUntil([&] { return TrackbarValue() == 367; }, 2000)) << "Up raises the value by one";
  PressKey(VK_HOME);
  EXPECT_TRUE(WaitUntil([&] { return TrackbarValue() == 733; }, 2000)) << "Home goes to the top: dark";
  PressKey(VK_END);
  EXPECT_TRUE(WaitUntil([&] { return TrackbarValue() == 0; }, 2000)) << "End goes to the bottom: light";
  // A click into the channel above the thumb pages towards "dark".
  const RECT bar = WindowRectOf(ControlWindow(kThreshold));
  // End has just put the thumb at the bottom, so a point 60 pixels below the top is above it. Only
  // a rise from 0 is checked, not the page size.
  ClickAt(POINT{(bar.left + bar.right) / 2, bar.top + 60});
  EXPECT_TRUE(WaitUntil([&] { return TrackbarValue() > 0; }, 2000));
  MoveMouseTo(ClientToScreenPoint(MainWindow(), 354, 170));

  const Pixels after = WindowShot();
  ASSERT_EQ(after.width, before.width);
  // Everything outside the trackbar looks as before.
  RECT barInWindow = bar;
  const RECT window = WindowRectOf(MainWindow());
  // The shot's pixels count from the window's outer corner, so the trackbar's screen rectangle is
  // shifted to that origin before the comparison.
  OffsetRect(&barInWindow, -window.left, -window.top);
  size_t changedOutside = 0;
  for (int y = 0; y < after.height; ++y)
    for (int x = 0; x < after.width; ++x)
      if (!PtInRect(&barInWindow, POINT{x, y}) && before.at(x, y) != after.at(x, y)) ++changedOutside;
  EXPECT_EQ(changedOutside, 0u);
  EXPECT_EQ(ControlText(kStatus), "0%");
  EXPECT_EQ(ProgressPosition(), 0);
  ExpectNoDialog();
  SaveScreenshot("trackbar-moved");
}

TEST_F(MainWindowTest, ClicksOnThePreviewDoNothing) {
  MoveMouseTo(ClientToScreenPoint(MainWindow(), 354, 170));
  const Pixels before = WindowShot();
  const POINT middle = CenterOf(WindowRectOf(ControlWindow(kPreview)));
  // Single and double clicks with both buttons go to the same spot; a dialog or a changed pixel
  // afterwards would show a reaction.
  ClickAt(middle);
  DoubleClickAt(middle);
  ClickAt(middle, true);
  DoubleClickAt(middle, true);
  ExpectNoDialog();
  MoveMouseTo(ClientToScreenPoint(MainWindow(), 354, 170));
  const Difference difference = Compare(before, WindowShot());
  EXPECT_EQ(difference.count, 0u) << Describe(difference);
  EXPECT_TRUE(app().Running());
}

// --- Closing ------------------------------------------------------------------------

// The close box as the user sees it: the spot of the caption where the window
// reports HTCLOSE.
std::optional<POINT> FindCloseBox(HWND window) {
  // Asks the window about every second pixel, leftwards from the top right corner and then row by
  // row. The first hit is near the upper right edge of the box, so the result moves 4 pixels left
  // and down to fall inside it: a hit at (900, 204) gives (896, 208). An unanswered query yields
  // 0, which is not HTCLOSE.
  const RECT outer = WindowRectOf(window);
  for (int y = outer.top + 2; y < outer.top + 40; y += 2)
    for (int x = outer.right - 3; x > outer.right - 80; x -= 2)
      if (SendValue(window, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE) return POINT{x - 4, y + 4};
  return std::nullopt;
}

enum class CloseWay { kCloseBox, kAltF4, kSystemMenu };

// Takes the running application from MainWindowTest. WithParamInterface adds only the parameter,
// since the fixture already derives from the googletest base class.
class CloseTest : public MainWindowTest, public ::testing::WithParamInterface<CloseWay> {};

TEST_P(CloseTest, EndsTheProgramWithExitCodeZero) {
  switch (GetParam()) {
    case CloseWay::kCloseBox: {
      const std::optional<POINT> box = FindCloseBox(MainWindow());
      ASSERT_TRUE(box.has_value()) << "no close box on the caption";
      ClickAt(*box);
      break;
    }
    case CloseWay::kAltF4:
      // Alt+F4 closes whichever window is in the foreground, so the main window must be that one;
      // the close box is clicked by position instead.
      ASSERT_NO_FATAL_FAILURE(ActivateMainWindow());
      PressChord({VK_MENU, VK_F4});
      break;
    // Posting returns at once, so the test does not wait inside a call to a window that is going
    // away; WaitForExit does the waiting.
    case CloseWay::kSystemMenu:
      // What Close on the system menu sends.
      PostMessageA(MainWindow(), WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
  }
  // An empty result means no exit in time, which is kept apart from an exit with a non-zero code.
  const std::optional<DWORD> code = WaitForExit();
  ASSERT_TRUE(code.has_value()) << "the application is still running";
  EXPECT_EQ(*code, 0u);
}

// Each way of closing becomes a test of its own with a fresh application. The lambda supplies the
// last part of its name, which googletest requires to be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Ways, CloseTest,
                         ::testing::Values(CloseWay::kCloseBox, CloseWay::kAltF4, CloseWay::kSystemMenu),
                         [](const ::testing::TestParamInfo<CloseWay>& info) {
                           switch (info.param) {
                             case CloseWay::kCloseBox:
                               return std::string("CloseBox");
                             case CloseWay::kAltF4:
                               return std::string("AltF4");
                             // Stands for kSystemMenu and gives the lambda a return value on every
                             // path.
                             default:
                               return std::string("SystemMenuClose");
                           }
                         });

}  // namespace
}  // namespace e2e
