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
#include "imaging/frame_source.h"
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

// Frame `index` (from 0) of a moving picture, as the frame source gives it
// to the conversion: what an animation's frame is held to.
bool WriteFramePixels(const std::string& picture_path, long long index, const std::string& output) {
  std::string error;
  std::unique_ptr<FrameSource> frames = OpenFrames(picture_path, error);
  MovingFrame frame;
  if (frames) {
    while (frames->Next(frame, error) && frame.index < index) {
    }
    if (error.empty() && frame.index != index) error = "it has no frame " + std::to_string(index);
  }
  if (!frames || !error.empty()) {
    std::fprintf(stderr, "glyphwright-cli %s: '%s': %s\n", kName, picture_path.c_str(), error.c_str());
    return false;
  }
  std::string bytes = PortablePixmapHeader(frames->width(), frames->height());
  std::vector<ColorRef> row(static_cast<std::size_t>(frames->width()));
  for (int y = 0; y < frames->height(); ++y) {
    BgrRowsToColors(frame.pixels.data() + y * frame.pixels.stride(), frame.pixels.stride(), frame.pixels.width(), 1,
                    row.data());
    AppendPortablePixmapRows(row.data(), row.size(), bytes);
  }
  if (!WriteOutput(kName, output, bytes)) return false;
  std::printf("%s: %d x %d\n", picture_path.c_str(), frames->width(), frames->height());
  return true;
}

// Several pairs may follow one another: one start-up serves them all.
int RunPixels(const std::vector<std::string>& args) {
  ParsedArguments parsed;
  static constexpr KnownOption kOptions[] = {{"--frame", true}};
  std::string error = ParseArguments(args, kOptions, parsed);
  long long frame = -1;
  if (error.empty() && parsed.Has("--frame") && !ParseWholeNumber(parsed.Value("--frame"), 0, 1'000'000'000'000LL, frame)) {
    error = "--frame must be a whole number from 0, not '" + parsed.Value("--frame") + "'";
  }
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
    failures += frame >= 0 ? !WriteFramePixels(parsed.positional[i], frame, parsed.positional[i + 1])
                           : !WritePixels(parsed.positional[i], parsed.positional[i + 1]);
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
     "  --frame N        (native build) frame N (from 0) of each moving picture, as the\n"
     "                   conversion of its frames sees it\n"
     "  --help           this text\n",
     RunPixels});

}  // namespace
