// Brings up the drawing, font and image layers once for the whole Windows test program,
// as start-up does before anything draws.
#include <gtest/gtest.h>

#include "imaging/drawing.h"

namespace {

class LayersEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    InitDrawingLayer();
    InitFontLayer();
    InitImageLayer();
  }
  void TearDown() override {
    ReleaseAllImages();
    ReleaseAllFonts();
  }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new LayersEnvironment);

}  // namespace
