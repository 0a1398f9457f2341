#pragma once
// The application's only window, its twelve controls and the placeholder
// preview picture. Win32 only.

// Opens window 0 "Glyphwright"; returns quietly when the window cannot be made.
void OpenMainWindow();
