/*
 * Keeps a status line on standard error and redraws it in place. The public methods and the
 * destructor take the mutex, then call the Locked helpers, which must not take it again because
 * std::mutex is not recursive. drawn_ tells whether a line is there to clear.
 */
#include "cli/progress_display.h"

#include <cstdio>

namespace {

// Long names are cut from the front: the end of a path tells most.
std::string Shortened(const std::string& name, std::size_t limit) {
  // The dots count towards the limit: at 50, a name of 60 characters keeps its last 47.
  return name.size() <= limit ? name : "..." + name.substr(name.size() - (limit - 3));
}

}  // namespace

ProgressDisplay::ProgressDisplay(bool shown, std::size_t pictures) : shown_(shown), total_(pictures) {}

ProgressDisplay::~ProgressDisplay() {
  std::lock_guard<std::mutex> lock(mutex_);
  ClearLocked();
}

void ProgressDisplay::Started(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  current_ = name;
  DrawLocked();
}

void ProgressDisplay::Finished() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++done_;
  DrawLocked();
}

void ProgressDisplay::Message(const std::string& line) {
  std::lock_guard<std::mutex> lock(mutex_);
  ClearLocked();
  std::fprintf(stderr, "%s\n", line.c_str());
  DrawLocked();
}

void ProgressDisplay::DrawLocked() {
  if (!shown_) return;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  // \r and erase-to-end-of-line: the line is redrawn in place.
  std::fprintf(stderr, "\r\033[K[%zu/%zu] %.1f s  %s", done_, total_, seconds, Shortened(current_, 50).c_str());
  std::fflush(stderr);
  drawn_ = true;
}

void ProgressDisplay::ClearLocked() {
  if (!drawn_) return;
  std::fprintf(stderr, "\r\033[K");
  std::fflush(stderr);
  drawn_ = false;
}
