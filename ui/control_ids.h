#pragma once
// Window and control numbers of the main window.
inline constexpr int WINDOW_MAIN = 0;

inline constexpr int ID_PROGRESS = 0;
inline constexpr int ID_CREATE_ASCII = 1;
inline constexpr int ID_PREVIEW = 2;
inline constexpr int ID_THRESHOLD = 3;
inline constexpr int ID_LABEL_DARK = 4;
inline constexpr int ID_LABEL_LIGHT = 5;
inline constexpr int ID_LABEL_HINT = 6;
inline constexpr int ID_STATUS = 7;
inline constexpr int ID_LOAD_IMAGE = 8;
inline constexpr int ID_SAVE_ASCII = 9;
inline constexpr int ID_SHOW_ASCII = 10;
inline constexpr int ID_BW_PREVIEW = 11;

// Event codes reported by WaitEvent and PollEvent.
inline constexpr int EVENT_NONE = 0;
inline constexpr int EVENT_MOVE = 3;
inline constexpr int EVENT_SIZE = 5;
inline constexpr int EVENT_CLOSE = 16;
inline constexpr int EVENT_CONTROL = 13100;
inline constexpr int EVENT_ACTIVATE = 13104;

// Private window message an image view sends its top-level window when it is
// clicked (wParam: control number, lParam: event type).
inline constexpr unsigned MSG_CONTROL_NOTIFY = 13103;

// Command numbers of the two accelerator entries every layer window gets.
inline constexpr int CMD_FOCUS_NEXT = 1212;  // Tab
inline constexpr int CMD_FOCUS_PREV = 1213;  // Shift+Tab
