#include "cli/player_terminal.h"

// The Windows build has no frame source: the player is never reached there,
// and says so should it be.
std::string PlayerTerminal::Open() { return "moving pictures are played by the native build only"; }

void PlayerTerminal::Restore() { open_ = false; }

bool PlayerTerminal::Write(std::string_view) { return false; }

std::string PlayerTerminal::Read(std::chrono::milliseconds) { return ""; }

int PlayerTerminal::StopSignal() const { return 0; }

bool PlayerTerminal::TakeResize() { return false; }

void PlayerTerminal::KeepSignalsAway() {}
