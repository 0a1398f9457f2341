/*
 * Leaves "C:\" unchanged and turns "C:\a" into "C:\a\", ready for a file name.
 */
#include "app/directory_path.h"

std::string WithTrailingBackslash(std::string_view directory) {
  std::string path(directory);
  if (path.empty() || path.back() != '\\') path.push_back('\\');
  return path;
}
