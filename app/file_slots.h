#pragma once
// Numbered output files. Writing always goes to the file created last.
#include <windows.h>

#include <string_view>

inline constexpr int FILE_OUTPUT = 17;

void InitFileLayer();
// Creates (or truncates) the file for writing; 0 on failure. Becomes the current file either way.
HANDLE NewOutputFile(int number, const char* path);
// Writes all of text to the current file in one call; returns the bytes written.
DWORD WriteCurrentFile(std::string_view text);
void CloseFileSlot(int number);
void CloseAllFiles();
