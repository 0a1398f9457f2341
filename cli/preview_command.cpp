// glyphwright-cli preview: the 285 x 273 black-and-white preview as a binary PPM file.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "cli/picture_arguments.h"
#include "engine/preview_win.h"
#include "imaging/drawing.h"
#include "imaging/image_slots.h"

namespace {

constexpr const char* kName = "preview";

std::string PortablePixmap(int width, int height, const std::vector<ColorRef>& pixels) {
  std::string ppm = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  ppm.reserve(ppm.size() + pixels.size() * 3);
  for (ColorRef c : pixels) {
    ppm.push_back(static_cast<char>(RedOf(c)));
    ppm.push_back(static_cast<char>(GreenOf(c)));
    ppm.push_back(static_cast<char>(BlueOf(c)));
  }
  return ppm;
}

int RunPreview(const std::vector<std::string>& args) {
  PictureArguments parsed;
  const std::string error = ParsePictureArguments(args, false, 2, parsed);
  if (!error.empty()) {
    std::fprintf(stderr, "glyphwright-cli %s: %s\n", kName, error.c_str());
    return 2;
  }
  if (!LoadSourcePicture(kName, parsed.positional[0])) return 1;
  // The window is not there to make the preview picture; start it white, as
  // the window does. Only an icon, drawn with its transparency, shows it.
  if (!NewImage(IMAGE_PREVIEW, PREVIEW_WIDTH, PREVIEW_HEIGHT)) {
    std::fprintf(stderr, "glyphwright-cli %s: cannot make the preview picture\n", kName);
    return 1;
  }
  BeginDrawing(CurrentImageTarget());
  FillBox(0, 0, PREVIEW_WIDTH, PREVIEW_HEIGHT, kWhite);
  EndDrawing();
  RenderPreview(parsed.threshold);
  std::vector<ColorRef> pixels;
  if (!ReadImageRows(IMAGE_PREVIEW, 0, PREVIEW_HEIGHT, pixels)) {
    std::fprintf(stderr, "glyphwright-cli %s: cannot read the preview picture\n", kName);
    return 1;
  }
  return WriteOutputBytes(kName, parsed.positional[1], PortablePixmap(PREVIEW_WIDTH, PREVIEW_HEIGHT, pixels)) ? 0 : 1;
}

const CliCommandRegistration kPreview({kName, "preview [--threshold N] PICTURE OUT.ppm   the black-and-white preview",
                                       RunPreview});

}  // namespace
