#pragma once
// Where the console program's results go.
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

// Writes `bytes` to `path` whole or not at all: into a new file beside it,
// which takes the path's name only once every byte is written, so a failed
// write leaves no partial file and an existing file its old bytes. An empty
// path means standard output; a device or a pipe (/dev/null, a FIFO) is
// written directly. Prints why on failure, prefixed with the command's name,
// and returns false.
bool WriteOutput(const char* command, const std::string& path, std::string_view bytes);

// The same for output too large to hold whole: `produce` writes it to the
// stream it is given and says whether it could. A file is kept only when
// `produce` succeeded; only the file's own failures are reported here.
enum class StreamedOutput { kWritten, kProducerFailed, kFileFailed };
StreamedOutput WriteOutputStream(const char* command, const std::string& path,
                                 const std::function<bool(std::FILE* out)>& produce);
