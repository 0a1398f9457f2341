#include "cli/player_terminal.h"

#include <poll.h>
#include <pthread.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

#include "cli/player_escapes.h"

namespace {

// What the handlers note; they do nothing else.
volatile std::sig_atomic_t stop_signal = 0;
volatile std::sig_atomic_t resized = 0;

void NoteStop(int signal) { stop_signal = signal; }
void NoteResize(int) { resized = 1; }

constexpr std::array kStopSignals = {SIGINT, SIGTERM, SIGHUP};

// What Open changed, to be put back. One player at a time holds the terminal.
struct Saved {
  bool input_raw = false;
  bool reading = false;  // input is read (false again once the terminal hangs up)
  termios input{};
  std::array<struct sigaction, kStopSignals.size()> stops{};
  struct sigaction resize{};
};
Saved saved;

void Catch(int signal, void (*handler)(int), struct sigaction& previous) {
  struct sigaction action{};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a wait for input or time ends when a signal comes.
  action.sa_flags = 0;
  sigaction(signal, &action, &previous);
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      // A signal mid-frame: the rest of the frame still goes, so no escape is left cut.
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

std::string PlayerTerminal::Open() {
  stop_signal = 0;
  resized = 0;
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) Catch(kStopSignals[i], NoteStop, saved.stops[i]);
  Catch(SIGWINCH, NoteResize, saved.resize);
  saved.input_raw = false;
  if (isatty(STDIN_FILENO) == 1 && tcgetattr(STDIN_FILENO, &saved.input) == 0) {
    termios raw = saved.input;
    // Keys one at a time, unechoed; Ctrl-C, Ctrl-Z and Ctrl-S come as bytes
    // (the player's stop key; no job control or flow control over the screen).
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    saved.input_raw = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
  }
  saved.reading = saved.input_raw;
  open_ = true;
  if (!Write(kEnterPlayerScreen)) {
    Restore();
    return "cannot write to the terminal";
  }
  return "";
}

void PlayerTerminal::Restore() {
  if (!open_) return;
  open_ = false;
  WriteAll(STDOUT_FILENO, kLeavePlayerScreen);
  if (saved.input_raw) tcsetattr(STDIN_FILENO, TCSADRAIN, &saved.input);
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) sigaction(kStopSignals[i], &saved.stops[i], nullptr);
  sigaction(SIGWINCH, &saved.resize, nullptr);
}

bool PlayerTerminal::Write(std::string_view bytes) { return WriteAll(STDOUT_FILENO, bytes); }

std::string PlayerTerminal::Read(std::chrono::milliseconds wait) {
  if (stop_signal != 0 || resized != 0) return "";
  pollfd input{STDIN_FILENO, POLLIN, 0};
  // Without a terminal to read, the wait is a sleep that a signal ends.
  const nfds_t count = saved.reading ? 1 : 0;
  if (poll(&input, count, static_cast<int>(wait.count())) <= 0) return "";
  char bytes[64];
  const ssize_t got = (input.revents & POLLIN) ? read(STDIN_FILENO, bytes, sizeof bytes) : 0;
  if (got > 0) return std::string(bytes, static_cast<std::size_t>(got));
  // Hung up or failed: no more keys, and no wait that ends at once again.
  if (got == 0 || errno != EINTR) saved.reading = false;
  return "";
}

int PlayerTerminal::StopSignal() const { return stop_signal; }

bool PlayerTerminal::TakeResize() {
  if (resized == 0) return false;
  resized = 0;
  return true;
}

void PlayerTerminal::KeepSignalsAway() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal : kStopSignals) sigaddset(&signals, signal);
  sigaddset(&signals, SIGWINCH);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}
