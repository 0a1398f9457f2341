#pragma once
// The application's event loop and the document state it owns. Win32 only.
#include <string>

// Waits for events and runs their commands until the close event.
void RunEventLoop();

// What a press of the control with this number does (the loop calls it for
// every control event).
void DispatchControlEvent(int control);

// The text of the last conversion; empty until the first "Create ASCII" with a picture.
const std::string& AsciiText();
