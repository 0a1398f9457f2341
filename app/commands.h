#pragma once
// The commands the event loop runs for the buttons of the main window. The
// loop checks their preconditions (a picture loaded, a text converted) and
// shows the guard messages itself; each command reports its own failures.
#include <string>

// "Load image": the next command-line parameter, else the open dialog.
// Non-zero when a picture now sits in the source slot.
int LoadImageFromUser();

// Draws the source picture into the preview, thresholds it at the slider's
// value and shows it. Needs a picture in the source slot.
void RefreshPreview();

// The picture in `slot` as text art at `threshold`, with progress reporting.
std::string ConvertImageToText(int slot, int threshold);

// "Save ASCII" (asks for a file) and "Show ASCII" (writes "Ascii-Cout.txt"
// in the current directory and opens it in the text editor). `text` is never empty.
void RunSaveCommand(const std::string& text);
void RunShowCommand(const std::string& text);
