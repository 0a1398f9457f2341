#pragma once
// "Save ASCII" and "Show ASCII": the converted text into a file of the user's
// choice, or into Ascii-Cout.txt in the start directory, opened in the text editor.
#include <string>
#include <string_view>

// The current directory, ending in a backslash.
std::string GetCurrentDirectoryWithSlash();
// Writes text to path, replacing what was there; shows the error message itself.
// Returns true when every byte was written.
bool WriteTextFile(std::string_view text, const std::string& path);
// Starts a program on the parameters and returns at once.
void LaunchProgram(const std::string& program, const std::string& parameters);

void RunSaveCommand(const std::string& text);
void RunShowCommand(const std::string& text);
