#pragma once
// The C interface's objects as the API tests use them.
#include <gtest/gtest.h>

#include "lib/glyphwright.h"

// The objects of one conversion, freed together.
struct Handles {
  Handles() {
    EXPECT_EQ(gw_glyphs_new(&glyphs), GW_OK);
    EXPECT_EQ(gw_options_new(&options), GW_OK);
    EXPECT_EQ(gw_picture_new(&picture), GW_OK);
    EXPECT_EQ(gw_art_new(&art), GW_OK);
    EXPECT_EQ(gw_frames_new(&frames), GW_OK);
  }
  ~Handles() {
    gw_frames_free(frames);
    gw_art_free(art);
    gw_picture_free(picture);
    gw_options_free(options);
    gw_glyphs_free(glyphs);
  }
  Handles(const Handles&) = delete;
  Handles& operator=(const Handles&) = delete;
  gw_glyphs* glyphs = nullptr;
  gw_options* options = nullptr;
  gw_picture* picture = nullptr;
  gw_art* art = nullptr;
  gw_frames* frames = nullptr;
};
