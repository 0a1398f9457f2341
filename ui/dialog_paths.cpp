#include "ui/dialog_paths.h"

#include <algorithm>

std::string BuildDialogFilter(std::string_view pattern) {
  // Like strlen: the pattern ends at its first zero byte.
  pattern = pattern.substr(0, pattern.find('\0'));
  std::string filter(pattern.size() + 2, '\0');
  std::replace_copy(pattern.begin(), pattern.end(), filter.begin(), '|', '\0');
  return filter;
}

DefaultPathParts SplitDefaultPath(std::string_view default_path) {
  DefaultPathParts parts;
  const std::size_t slash = default_path.rfind('\\');
  if (slash != std::string_view::npos && slash > 0) {
    parts.directory = default_path.substr(0, slash);
    parts.file_name = default_path.substr(slash + 1);
  } else {
    parts.file_name = default_path;
  }
  if (!IsValidFileName(parts.file_name)) parts.file_name.clear();
  return parts;
}

bool IsValidFileName(std::string_view name) {
  constexpr std::string_view kForbidden = "\"\\/:*?<>|";
  if (name.empty()) return false;
  return std::none_of(name.begin(), name.end(), [&](char c) {
    // Bytes from 128 up are letters of the ANSI code page, not control bytes.
    return static_cast<unsigned char>(c) < 32 || kForbidden.find(c) != std::string_view::npos;
  });
}
