#pragma once
// Numbered top-level windows, numbered child controls of five kinds, and an
// event interface that takes one window message per call and reports it as a
// small event code (codes in ui/control_ids.h). Win32 only; GUI thread only.
#include <windows.h>

#include <string>

// Start-up: empty tables, the default control font, the common controls and
// the "TemplateClass" window class. Call once before anything else here.
void InitWindowLayer();

// Opens window `number` (an open window of that number is closed first) with
// its outer top-left corner at (x, y) and a client area of width x height.
// The window is visible at once. Returns 0 on failure.
HWND OpenAppWindow(int number, int x, int y, int width, int height, DWORD style_flags,
                   const std::string& title);
HWND CurrentWindowHandle();

// Controls created from now on become children of `parent`; returns `parent`.
HWND SetControlParent(HWND parent);

// Constructors: an existing control of the same number is destroyed first.
// Each returns the control's handle, or 0 on failure.
HWND CreateProgressBar(int number, int x, int y, int width, int height, int minimum, int maximum);
HWND CreateTextLabel(int number, int x, int y, int width, int height, const std::string& text,
                     DWORD style_flags = 0);
HWND CreatePushButton(int number, int x, int y, int width, int height, const std::string& text);
// `image` is an HBITMAP or an HICON; the view sizes itself to it and does not own it.
HWND CreateImageView(int number, int x, int y, int width, int height, HANDLE image,
                     DWORD ex_style_flags = 0);
HWND CreateTrackBar(int number, int x, int y, int width, int height, int minimum, int maximum,
                    DWORD style_flags = 0);

// Value of a control: the check state of a button, the position of a progress
// bar or trackbar (a vertical trackbar counts from the bottom), the image an
// image view shows (an HBITMAP or HICON passed as the value). A number without
// a live control does nothing and reads 0.
void SetControlState(int number, INT_PTR value);
INT_PTR GetControlState(int number);
void SetControlText(int number, const std::string& text);

// One message per call: WaitEvent blocks, PollEvent returns EVENT_NONE at once
// when the queue is empty. The result is the event the dispatch recorded, or
// the message's own number when it recorded none.
int WaitEvent();
int PollEvent();
int LastEventWindow();   // window number of the last event, -1 if none matches
int LastEventControl();  // control number of the last control event
int LastEventType();     // subtype of the last event, -1 if none

// Destroys every open window from the highest number down, with its controls.
void CloseAllWindows();

LRESULT CALLBACK LayerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
