#include "engine/frame_conversion.h"

#include "imaging/held_picture_source.h"

std::optional<PictureArt> FrameConversion::Convert(const PixelBuffer& frame, std::string& error) {
  HeldPictureSource source(frame);
  return Convert(source, error);
}

std::optional<PictureArt> FrameConversion::Convert(PictureSource& frame, std::string& error) {
  PictureConversion conversion(settings_);
  std::optional<PictureArt> art = ConvertPictureArt(frame, conversion, colors_, matcher_, glyphs_, error);
  // The first frame's automatic threshold holds for the rest (two colors a cell use none).
  if (art && settings_.automatic_threshold && art->threshold() >= 0) {
    settings_.automatic_threshold = false;
    settings_.threshold = art->threshold();
  }
  return art;
}
