// glyphwright-cli pixels PICTURE OUT.ppm: loads a picture exactly as the
// application does and writes what the engine sees of every pixel as a binary
// PPM, so tests and users can see what the program sees.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "cli/cli_engine.h"
#include "cli/command_line.h"
#include "cli/output_file.h"
#include "imaging/picture_source.h"
#include "output/portable_pixmap.h"

namespace {

constexpr const char* kName = "pixels";

// One picture into one PPM file, streamed: a picture at the size limit
// would not fit in memory twice. False after printing why not.
bool WritePixels(const std::string& picture_path, const std::string& output) {
  std::unique_ptr<PictureSource> picture = OpenPicture(picture_path);
  StreamedOutput result = StreamedOutput::kProducerFailed;
  if (picture) {
    result = WriteOutputStream(kName, output, [&](std::FILE* out) {
      const std::string header = PortablePixmapHeader(picture->width(), picture->height());
      std::fwrite(header.data(), 1, header.size(), out);
      std::string bytes;
      const bool read = picture->ReadRows([&](int, int rows, const ColorRef* pixels) {
        bytes.clear();
        AppendPortablePixmapRows(pixels, static_cast<std::size_t>(rows) * picture->width(), bytes);
        std::fwrite(bytes.data(), 1, bytes.size(), out);
      });
      // A failed write shows in the stream's error state.
      return read;
    });
  }
  if (result == StreamedOutput::kProducerFailed) {
    std::fprintf(stderr, "glyphwright-cli %s: cannot load the picture '%s'\n", kName, picture_path.c_str());
  }
  if (result != StreamedOutput::kWritten) return false;
  std::printf("%s: %d x %d\n", picture_path.c_str(), picture->width(), picture->height());
  return true;
}

// Several pairs may follow one another: one start-up serves them all.
int RunPixels(const std::vector<std::string>& args) {
  ParsedArguments parsed;
  std::string error = ParseArguments(args, {}, parsed);
  if (error.empty() && (parsed.positional.empty() || parsed.positional.size() % 2 != 0)) {
    error = "expects PICTURE OUT.ppm [PICTURE OUT.ppm]...";
  }
  if (!error.empty()) {
    std::fprintf(stderr, "glyphwright-cli %s: %s\n", kName, error.c_str());
    return kExitUsage;
  }
  if (!StartCliEngine(kName)) return kExitFailure;
  int failures = 0;
  for (std::size_t i = 0; i < parsed.positional.size(); i += 2) {
    failures += !WritePixels(parsed.positional[i], parsed.positional[i + 1]);
  }
  std::fflush(stdout);
  return failures == 0 ? 0 : kExitFailure;
}

const CliCommandRegistration kPixels(
    {kName, "pixels PICTURE OUT.ppm...",
     "Loads each picture as the application does and writes its pixels, as the engine sees\n"
     "them, as a binary PPM file; prints each picture's size.\n"
     "\n"
     "options:\n"
     "  --help           this text\n",
     RunPixels});

}  // namespace
