#pragma once
// The application's start and end. Win32 only.

// Start-up, the main window and the event loop until the close event, then
// EndApplication.
[[noreturn]] void StartApplication();

// Frees images, closes windows, frees fonts, closes files, then ends the process with exit code 0.
[[noreturn]] void EndApplication();
