#pragma once
// The terminal as the player holds it, and the one place that gives it back.
// Platform twins: player_terminal_linux.cpp (termios, signals, poll) and
// player_terminal_win.cpp (the Windows build reads no moving pictures, so it
// only says so).
#include <chrono>
#include <string>
#include <string_view>

class PlayerTerminal {
 public:
  PlayerTerminal() = default;
  PlayerTerminal(const PlayerTerminal&) = delete;
  PlayerTerminal& operator=(const PlayerTerminal&) = delete;
  ~PlayerTerminal() { Restore(); }

  // Takes the terminal: standard input (when it is a terminal) in raw mode,
  // SIGINT, SIGTERM, SIGHUP and SIGWINCH caught (the handlers only note
  // them), the alternate screen with the cursor hidden. "" when done, else a
  // line for the user (nothing is then held).
  std::string Open();

  // Every way out ends here, once: colors reset, the cursor shown, the main
  // screen back, the input mode and the signals' handlers as they were.
  void Restore();

  // All of `bytes` to standard output; false when the terminal is gone.
  bool Write(std::string_view bytes);

  // What was typed, waiting at most `wait` for it; "" when nothing came, and
  // at once when a signal came.
  std::string Read(std::chrono::milliseconds wait);

  // The stop signal caught (SIGINT, SIGTERM or SIGHUP), else 0.
  int StopSignal() const;
  // Whether the terminal was resized since the last call.
  bool TakeResize();

  // Called first on any other thread of the player: the signals above go to
  // the drawing thread, whose waits they end, and never cut a read of the file.
  static void KeepSignalsAway();

 private:
  bool open_ = false;
};
