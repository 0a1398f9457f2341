#pragma once
// The portable half of the file dialogs: the filter list and the default path.
#include <string>
#include <string_view>

// "Name|pattern|Name|pattern" becomes the double-zero-terminated list a file
// dialog wants: every vertical bar turns into a zero byte and two zero bytes
// follow. The result holds strlen(pattern) + 2 bytes.
std::string BuildDialogFilter(std::string_view pattern);

struct DefaultPathParts {
  std::string directory;  // the initial folder, empty when the path names none
  std::string file_name;   // the initial file name, empty when it is not valid
};

// Splits a default path at its last backslash. A path with no backslash, or
// whose only backslash is its first character, is all file name.
DefaultPathParts SplitDefaultPath(std::string_view default_path);

// Not empty, no control characters, none of " \ / : * ? < > |.
bool IsValidFileName(std::string_view name);
