#pragma once
// Starting the engine from a console command: once per run.
#include <string>

// Starts the engine with the glyph face `face` (native build; empty: the
// default). On failure prints why on standard error, prefixed with the
// command's name, and returns false.
bool StartCliEngine(const char* command, const std::string& face = {});
