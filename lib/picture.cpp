// Pictures from files or from a file's bytes, decoded by the programs' own
// decoders at each conversion.
#include <cstdio>
#include <mutex>

#include "imaging/decoder_registry.h"
#include "imaging/file_handle.h"
#include "lib/call_guard.h"
#include "lib/library_objects.h"
#include "lib/picture_opening.h"

std::unique_ptr<PictureSource> OpenLoadedPicture(const gw_picture& picture, const DecodeReduction& reduction) {
  static std::once_flag registered;
  // Conversions on several threads may arrive here at once; one registers the decoders while the
  // others wait until that is done.
  std::call_once(registered, RegisterProjectDecoders);
  // A path that is not empty wins over the bytes, so the loading calls must leave only one of the
  // two filled.
  if (!picture.path.empty()) return OpenPicture(picture.path, reduction);
  return OpenPictureBytes(picture.bytes, reduction);
}

namespace {

// Reads what the picture declares: its size, from its header.
gw_status ReadHeader(gw_picture& picture, const std::string& what) {
  picture.loaded = false;
  // Declared before the source and therefore destroyed after it: the source goes first, then the
  // decoder's load is given up, on the failing return as well.
  const DecoderLoadEnd end;
  const std::unique_ptr<PictureSource> opened = OpenLoadedPicture(picture, {});
  if (!opened) return Failed(&picture, GW_ERROR_PICTURE, what + " holds no picture that can be loaded");
  picture.width = opened->width();
  picture.height = opened->height();
  picture.loaded = true;
  return GW_OK;
}

}  // namespace

extern "C" {

gw_status gw_picture_new(gw_picture** out) { return NewObject(out); }

void gw_picture_free(gw_picture* picture) { delete picture; }

gw_status gw_picture_load_file(gw_picture* picture, const char* path) {
  return Guarded(picture, [&](gw_picture& self) {
    // Cleared before the arguments are checked, so after any failed load gw_picture_size answers
    // GW_ERROR_STATE, even if an earlier picture had been loaded.
    self.loaded = false;
    if (!path) return Failed(&self, GW_ERROR_NULL, "no file name given");
    if (!*path) return Failed(&self, GW_ERROR_FILE, "an empty file name was given");
    // This trial opening separates a file that cannot be opened, GW_ERROR_FILE, from one whose
    // content is no picture, which ReadHeader reports as GW_ERROR_PICTURE.
    if (!FileHandle(std::fopen(path, "rb"))) {
      return Failed(&self, GW_ERROR_FILE, "cannot open '" + std::string(path) + "'");
    }
    self.bytes.clear();
    self.path = path;
    return ReadHeader(self, "'" + self.path + "'");
  });
}

gw_status gw_picture_load_memory(gw_picture* picture, const void* data, size_t size) {
  return Guarded(picture, [&](gw_picture& self) {
    self.loaded = false;
    if (!data) return Failed(&self, GW_ERROR_NULL, "no bytes given");
    if (size == 0) return Failed(&self, GW_ERROR_SIZE, "no bytes given (size 0)");
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // Without this, a path left from gw_picture_load_file would make OpenLoadedPicture read that
    // file instead of these bytes.
    self.path.clear();
    self.bytes.assign(bytes, bytes + size);
    return ReadHeader(self, "the " + std::to_string(size) + " bytes given (PNG or JPEG)");
  });
}

gw_status gw_picture_size(const gw_picture* picture, int* width, int* height) {
  if (!picture || !width || !height) return GW_ERROR_NULL;
  if (!picture->loaded) return GW_ERROR_STATE;
  *width = picture->width;
  *height = picture->height;
  return GW_OK;
}

const char* gw_picture_message(const gw_picture* picture) { return MessageOf(picture); }

}  // extern "C"
