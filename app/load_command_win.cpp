#include "app/load_command.h"

#include <windows.h>

#include "app/command_line.h"
#include "imaging/drawing.h"
#include "imaging/image_loader.h"
#include "imaging/image_slots.h"
#include "ui/dialogs.h"

namespace {

int g_parameters_taken = 0;  // never reset: each parameter serves one press

// The dialog's starting folder; the "ö" is the single Windows-1252 byte 0xF6.
constexpr char kDefaultImageFolder[] = "D:\\Bilder\\Sch\xF6ne Frauen\\";

}  // namespace

std::string NextProgramParameter() {
  // Read afresh each time: the line is not kept.
  return CommandLineParameter(GetCommandLineA(), g_parameters_taken++);
}

int LoadImageFromUser() {
  std::string path = NextProgramParameter();
  if (path.empty()) path = AskOpenFileName("Choose an image", kDefaultImageFolder, "Image |*.bmp;*.png;*.jpg", 0);
  if (path.empty()) return 0;
  if (HasImage(IMAGE_SOURCE)) ReleaseImage(IMAGE_SOURCE);
  if (!LoadImageFile(IMAGE_SOURCE, path.c_str())) {
    ShowMessage("Error", "The program wasn't able to load the image\nName: " + path);
    return 0;
  }
  return 1;
}
