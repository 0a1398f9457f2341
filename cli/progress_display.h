#pragma once
// The one-line progress display of a long conversion on a terminal: pictures
// done, the current picture's name, the time so far. Messages go through it
// so that they never mix with the line. Safe to call from several threads.
#include <chrono>
#include <mutex>
#include <string>

class ProgressDisplay {
 public:
  // `shown`: whether to draw the line at all (standard error a terminal,
  // not --quiet, and work long enough to be worth it).
  ProgressDisplay(bool shown, std::size_t pictures);
  ~ProgressDisplay();

  void Started(const std::string& name);
  void Finished();
  // One line on standard error, above the progress line.
  void Message(const std::string& line);

 private:
  void DrawLocked();
  void ClearLocked();

  bool shown_;
  std::size_t total_;
  std::size_t done_ = 0;
  std::string current_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  bool drawn_ = false;
  std::mutex mutex_;
};
